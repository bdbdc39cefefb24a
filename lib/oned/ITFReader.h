#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "oned/OneDReader.h"

namespace quillon {

// Reads one interleaved 2 of 5 symbol from a row: start and end guards with a quiet zone of
// ten narrow widths, digit pairs between them, and only the lengths that ALLOWED_LENGTHS (or
// by default 6, 8, 10, 12, 14 and anything above 14) permits, so that random patterns do not
// read as short symbols. Holds no state between rows.
class TITFReader : public TOneDReader {
 public:
  std::unique_ptr<TReadResult> DecodeRow(int rowNumber, const TBitArray& row,
                                         const THintDictionary* hints) override;

  // Whether a text of length n passes the length rule for the ALLOWED_LENGTHS array (null or
  // empty: the defaults).
  static bool lengthAllowed(int n, const std::vector<int>* allowed);

 private:
  struct TRange {
    int start;
    int end;
  };
  // Sets narrowLineWidth, a quarter of the guard, used by both quiet-zone tests of the row.
  std::optional<TRange> locateStartGuard(const TBitArray& row, int& narrowLineWidth) const;
  // In the row's own coordinates; the row is read backwards and left unchanged.
  std::optional<TRange> locateEndGuard(const TBitArray& row, int narrowLineWidth) const;
  static bool readDigitPairs(const TBitArray& row, int from, int to, std::string& buffer);
};

}  // namespace quillon
