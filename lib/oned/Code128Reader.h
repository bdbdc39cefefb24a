#pragma once

#include <array>
#include <optional>

#include "oned/OneDReader.h"

namespace quillon {

// Reads one Code 128 symbol (code sets A, B and C, SHIFT, FNC1 and FNC4) from a row. With
// ASSUME_GS1 an FNC1 becomes "]C1" at the start and character 29 afterwards. The raw bytes
// are the symbol values read, start and stop included. Holds no state between rows.
class TCode128Reader : public TOneDReader {
 public:
  // Module widths of every symbol value, bar first; value 106 (stop) has a seventh width.
  static const std::array<std::array<int, 7>, 107>& CODE_PATTERNS();

  std::unique_ptr<TReadResult> DecodeRow(int rowNumber, const TBitArray& row,
                                         const THintDictionary* hints) override;

 private:
  struct TStartPattern {
    int start;
    int end;
    int value;
  };
  static std::optional<TStartPattern> seekStartPattern(const TBitArray& row);
  // The value of the symbol at start, its six widths left in counters.
  static std::optional<int> readSymbolValue(const TBitArray& row, std::array<int, 6>& counters,
                                            int start);
};

}  // namespace quillon
