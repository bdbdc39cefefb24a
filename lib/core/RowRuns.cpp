#include "core/RowRuns.h"

#include <bit>
#include <cstdint>

namespace quillon {

void TRowRuns::Measure(const TBitArray& row) {
  count_ = 0;
  const int size = row.Size();
  leading_ = row.getNextSet(0);
  if (leading_ >= size) return;
  if (widths_.size() < static_cast<size_t>(size) + 1) widths_.resize(static_cast<size_t>(size) + 1);
  // A run ends wherever a bit differs from the one before it; word by word, since rows of
  // noise hold a run every few pixels.
  const std::vector<uint32_t>& words = row.Bits();
  const size_t first = static_cast<size_t>(leading_ >> 5);
  const size_t last = static_cast<size_t>((size - 1) >> 5);
  uint32_t carry = first > 0 ? words[first - 1] >> 31 : 0;
  int* out = widths_.data();
  int runStart = leading_;
  for (size_t w = first; w <= last; ++w) {
    const uint32_t word = words[w];
    uint32_t edges = word ^ ((word << 1) | carry);
    carry = word >> 31;
    if (w == first) edges &= ~0u << (leading_ & 31) << 1;
    if (w == last && (size & 31) != 0) edges &= ~(~0u << (size & 31));
    for (; edges != 0; edges &= edges - 1) {
      const int at = static_cast<int>(w * 32) + std::countr_zero(edges);
      *out++ = at - runStart;
      runStart = at;
    }
  }
  *out++ = size - runStart;
  count_ = static_cast<size_t>(out - widths_.data());
}

}  // namespace quillon
