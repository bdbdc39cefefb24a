/*
 * Turns measured bar and space widths into codewords and row addresses. Widths are first rounded
 * to whole modules with a fixed total, then packed into a bit pattern, bars as ones. That pattern
 * is the key for a binary search over the sorted codewords or a direct index into an address
 * table. Each table is built on first use and only read afterwards.
 */
#include "pdf417/PDF417Codewords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <utility>

#include "pdf417/PDF417Tables.h"

namespace quillon::pdf417 {
namespace {

// (pattern, cluster * 1000 + value), sorted by pattern.
using TLookup = std::array<std::pair<uint32_t, int>, 3 * 929>;

const TLookup& Lookup() {
  static const TLookup table = [] {
    TLookup t{};
    for (int c = 0; c < 3; ++c)
      for (int v = 0; v < 929; ++v) t[c * 929 + v] = {kCodewordPatterns[c][v], c * 1000 + v};
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

}  // namespace

TCodeword CodewordOfPattern(uint32_t pattern) {
  const TLookup& t = Lookup();
  // Zero is the lowest second member, so the search lands on the pattern's entry whatever its
  // cluster and value.
  auto it = std::lower_bound(t.begin(), t.end(), std::make_pair(pattern, 0));
  if (it == t.end() || it->first != pattern) return {};
  // Values stay below 929, so 1000 separates the two: 2005 is cluster 2, value 5.
  return {it->second % 1000, it->second / 1000};
}

uint32_t PatternOfModules(const int* modules, int count) {
  uint32_t bits = 0;
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < modules[i]; ++k) bits = (bits << 1) | (i % 2 == 0 ? 1u : 0u);
  return bits;
}

uint32_t PatternOfWidths(const float widths[8]) { return PatternOfWidths(widths, 8, 17, 6); }

uint32_t PatternOfWidths(const float* widths, int count, int target, int maxModules) {
  if (count <= 0 || count > 16) return 0;
  float total = 0;
  for (int i = 0; i < count; ++i) total += widths[i];
  if (total <= 0) return 0;
  int modules[16];
  float rest[16];
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    // Widths 1.4 five times and 3, for 10 modules, round to 1 1 1 1 1 3, two short; the first two
    // elements gain one each, giving 2 2 1 1 1 3.
    const float exact = widths[i] * target / total;
    modules[i] = std::max(1, static_cast<int>(std::lround(exact)));
    rest[i] = exact - modules[i];
    sum += modules[i];
  }
  // Give or take modules where rounding lost or added the most.
  while (sum != target) {
    int best = -1;
    for (int i = 0; i < count; ++i) {
      // No element may shrink to nothing, which would merge its neighbours.
      if (sum > target && modules[i] <= 1) continue;
      if (best < 0 || (sum < target ? rest[i] > rest[best] : rest[i] < rest[best])) best = i;
    }
    // Reached when every element is down to one module and the sum still exceeds target.
    if (best < 0) return 0;
    const int step = sum < target ? 1 : -1;
    modules[best] += step;
    rest[best] -= step;
    sum += step;
  }
  for (int i = 0; i < count; ++i)
    if (modules[i] > maxModules) return 0;
  return PatternOfModules(modules, count);
}

namespace {

// Row address numbers by 10-bit pattern, -1 for none.
using TAddresses = std::array<int8_t, 1024>;

TAddresses AddressesOf(const uint16_t (&patterns)[52]) {
  TAddresses t;
  t.fill(-1);
  for (int a = 0; a < 52; ++a) t[patterns[a]] = static_cast<int8_t>(a);
  return t;
}

}  // namespace

int SideRowAddress(uint32_t pattern) {
  static const TAddresses table = AddressesOf(kSideRowAddressPatterns);
  return pattern < 1024 ? table[pattern] : -1;
}

int CentreRowAddress(uint32_t pattern) {
  static const TAddresses table = AddressesOf(kCentreRowAddressPatterns);
  return pattern < 1024 ? table[pattern] : -1;
}

}  // namespace quillon::pdf417
