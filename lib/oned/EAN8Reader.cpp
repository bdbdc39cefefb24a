/*
 * Reads four digits, the centre guard and four more digits, appending to result and returning the
 * offset after the last digit read, or -1 when a digit or the guard is not recognised.
 */
#include "oned/EAN8Reader.h"

#include <numeric>

namespace quillon {

int TEAN8Reader::readMiddle(const TBitArray& row, TRange startRange, std::string& result) {
  std::array<int, 4>& counters = decodeMiddleCounters;
  counters.fill(0);
  const int end = row.Size();
  int rowOffset = startRange.end;

  // Advances the enclosing rowOffset, so the second call continues from the end of the centre
  // guard.
  const auto readDigits = [&] {
    for (int x = 0; x < 4 && rowOffset < end; ++x) {
      int bestMatch;
      if (!decodeDigit(row, counters, rowOffset, DIGIT_PATTERNS_L, bestMatch)) return false;
      result += static_cast<char>('0' + bestMatch);
      rowOffset += std::accumulate(counters.begin(), counters.end(), 0);
    }
    return true;
  };

  if (!readDigits()) return -1;
  const std::optional<TRange> middleRange = findGuardPattern(row, rowOffset, true, CENTRE_GUARD);
  if (!middleRange) return -1;
  rowOffset = middleRange->end;
  if (!readDigits()) return -1;
  return rowOffset;
}

}  // namespace quillon
