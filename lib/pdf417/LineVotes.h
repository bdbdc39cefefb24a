#pragma once

#include <map>
#include <utility>
#include <vector>

namespace quillon::pdf417 {

// What the scan lines across a stacked symbol say of each place (a row's indicator, a
// codeword cell): every value seen there and how many lines saw it, so that the most seen
// wins and one misread line outvotes nothing.
class TVotes {
 public:
  void Add(int key, int value) {
    auto& list = map_[key];
    for (auto& [v, n] : list)
      if (v == value) {
        ++n;
        return;
      }
    list.push_back({value, 1});
  }
  // The value with most votes for key (the first seen of equals); -1 when it has none.
  int Best(int key) const {
    auto it = map_.find(key);
    if (it == map_.end()) return -1;
    int best = -1, bestCount = 0;
    for (auto& [v, n] : it->second)
      if (n > bestCount) {
        best = v;
        bestCount = n;
      }
    return best;
  }

 private:
  std::map<int, std::vector<std::pair<int, int>>> map_;
};

}  // namespace quillon::pdf417
