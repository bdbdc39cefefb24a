// Checks web/src/compact-sort.h against the algorithms' contracts (it replaces them in this
// file too, so results are checked by their properties, not against std's). Prints each
// failure and "ok" at the end; built with AddressSanitizer, so an access outside a run aborts.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

struct Item {  // 12 bytes, a key with ties and the place the item started at
  float key;
  float spare;
  int start;
};

int failures = 0;

void Expect(bool ok, const char* what, const char* pattern, size_t n) {
  if (ok) return;
  ++failures;
  std::printf("%s: %s, %zu items\n", what, pattern, n);
}

// Every start place once: the result is a permutation of the input.
bool Permutation(const std::vector<Item>& items) {
  std::vector<char> seen(items.size());
  for (const Item& item : items) {
    if (item.start < 0 || static_cast<size_t>(item.start) >= items.size() || seen[item.start]) return false;
    seen[item.start] = 1;
  }
  return true;
}

}  // namespace

int main() {
  std::mt19937 random(7);
  const auto byKey = [](const Item& a, const Item& b) { return a.key < b.key; };
  struct Pattern { const char* name; int distinct; int order; };  // order: 0 random, 1 up, -1 down
  const Pattern patterns[] = {{"random", 1 << 20, 0}, {"few keys", 3, 0}, {"one key", 1, 0},
                              {"ascending", 1 << 20, 1}, {"descending", 1 << 20, -1}};
  for (const size_t n : {0, 1, 2, 3, 16, 17, 33, 1000, 20000}) {
    for (const Pattern& p : patterns) {
      std::vector<Item> input(n);
      for (size_t i = 0; i < n; ++i) {
        const int key = p.order == 0 ? static_cast<int>(random() % p.distinct) : static_cast<int>(p.order * i);
        input[i] = {static_cast<float>(key), 0, static_cast<int>(i)};
      }
      std::vector<Item> sorted = input;
      std::sort(sorted.begin(), sorted.end(), byKey);
      Expect(std::is_sorted(sorted.begin(), sorted.end(), byKey) && Permutation(sorted), "sort", p.name, n);

      std::vector<Item> stable = input;
      std::stable_sort(stable.begin(), stable.end(), byKey);
      bool inOrder = Permutation(stable);
      for (size_t i = 1; i < n; ++i)
        inOrder &= stable[i - 1].key < stable[i].key || (stable[i - 1].key == stable[i].key && stable[i - 1].start < stable[i].start);
      Expect(inOrder, "stable_sort", p.name, n);

      for (const size_t k : {size_t{0}, n / 2, n - 1}) {
        if (k >= n) continue;
        std::vector<Item> nth = input;
        std::nth_element(nth.begin(), nth.begin() + static_cast<long>(k), nth.end(), byKey);
        bool split = Permutation(nth) && nth[k].key == sorted[k].key;
        for (size_t i = 0; i < n; ++i) split &= i < k ? !byKey(nth[k], nth[i]) : !byKey(nth[i], nth[k]);
        Expect(split, "nth_element", p.name, n);
      }

      // A comparator that is no order gives some order of the same items, never a stray access.
      const auto coin = [&random](const Item&, const Item&) { return (random() & 1) != 0; };
      const auto always = [](const Item&, const Item&) { return true; };
      std::vector<Item> a = input, b = input, c = input, d = input;
      std::sort(a.begin(), a.end(), coin);
      std::sort(b.begin(), b.end(), always);
      std::stable_sort(c.begin(), c.end(), coin);
      if (n > 0) std::nth_element(d.begin(), d.begin() + static_cast<long>(n / 2), d.end(), always);
      Expect(Permutation(a) && Permutation(b) && Permutation(c) && Permutation(d), "no order", p.name, n);
    }
  }

  // Pairs of numbers and owning pointers move as bytes too: nothing leaks or is freed twice.
  std::vector<std::pair<int, int>> pairs;
  std::vector<std::shared_ptr<int>> shared;
  std::vector<std::unique_ptr<int>> unique;
  for (int i = 0; i < 500; ++i) {
    pairs.emplace_back(static_cast<int>(random() % 20), static_cast<int>(random() % 20));
    shared.push_back(std::make_shared<int>(static_cast<int>(random() % 50)));
    unique.push_back(std::make_unique<int>(static_cast<int>(random() % 50)));
  }
  const std::vector<std::shared_ptr<int>> held = shared;
  const auto pointee = [](const auto& a, const auto& b) { return *a < *b; };
  std::sort(pairs.begin(), pairs.end());
  std::stable_sort(shared.begin(), shared.end(), pointee);
  std::sort(unique.begin(), unique.end(), pointee);
  bool owned = std::is_sorted(pairs.begin(), pairs.end()) && std::is_sorted(shared.begin(), shared.end(), pointee) &&
               std::is_sorted(unique.begin(), unique.end(), pointee);
  for (const auto& p : held) owned &= p.use_count() == 2;
  Expect(owned, "pairs and pointers", "random", 500);

  std::printf(failures == 0 ? "ok\n" : "%d failures\n", failures);
  return failures == 0 ? 0 : 1;
}
