/*
 * Reads the left half, derives the first digit from its parities, then passes the centre guard and
 * reads the right half, returning the offset after the last digit read or -1.
 */
#include "oned/EAN13Reader.h"

#include <numeric>

namespace quillon {

int TEAN13Reader::readMiddle(const TBitArray& row, TRange startRange, std::string& result) {
  std::array<int, 4>& counters = decodeMiddleCounters;
  counters.fill(0);
  const int end = row.Size();
  int lgPatternFound = 0;
  int rowOffset = readParityDigits(row, counters, startRange.end, result, lgPatternFound);
  if (rowOffset < 0) return -1;

  int firstDigit = -1;
  // Parities 001011 (0x0B) match index 1, so a "1" goes in front of the left digits.
  for (int d = 0; d < 10 && firstDigit < 0; ++d)
    if (FIRST_DIGIT_PARITIES[d] == lgPatternFound) firstDigit = d;
  if (firstDigit < 0) return -1;
  result.insert(result.begin(), static_cast<char>('0' + firstDigit));

  const std::optional<TRange> middleRange = findGuardPattern(row, rowOffset, true, CENTRE_GUARD);
  if (!middleRange) return -1;
  rowOffset = middleRange->end;

  // Right-half digits have the widths of the L patterns with the colours swapped.
  for (int x = 0; x < 6 && rowOffset < end; ++x) {
    int bestMatch;
    if (!decodeDigit(row, counters, rowOffset, DIGIT_PATTERNS_L, bestMatch)) return -1;
    result += static_cast<char>('0' + bestMatch);
    rowOffset += std::accumulate(counters.begin(), counters.end(), 0);
  }
  return rowOffset;
}

}  // namespace quillon
