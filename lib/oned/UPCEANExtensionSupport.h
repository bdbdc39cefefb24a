#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/BitArray.h"
#include "core/ReadResult.h"
#include "oned/UPCEANExtension2Support.h"
#include "oned/UPCEANExtension5Support.h"

namespace quillon {

// Looks for a 2- or 5-digit supplement to the right of a UPC/EAN symbol. Holds the two
// supplement readers and their scratch state; one row at a time per instance.
class TUPCEANExtensionSupport {
 public:
  // rowOffset is the x just after the main symbol's end guard. The supplement's result (format
  // UPC_EAN_EXTENSION, owned by the caller) or null; the 5-digit reading is tried first.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row, int rowOffset);

 private:
  TUPCEANExtension5Support fiveSupport;
  TUPCEANExtension2Support twoSupport;
};

// Shared by the two supplement readers. Reads count digits from startRange (the supplement's
// start pattern) into buffer, skipping the separators between them: the x after the last
// digit and the parity bits (the first digit highest, a set bit an even-parity digit), or
// nullopt when a digit does not read, the row ends first, or bars follow within 5 modules.
std::optional<std::pair<int, int>> readSupplementDigits(const TBitArray& row,
                                                        TUPCEANReader::TRange startRange,
                                                        int count, std::array<int, 4>& counters,
                                                        std::string& buffer);
// A supplement's result (no metadata yet): the middle of its start pattern and its end x.
std::unique_ptr<TReadResult> supplementResult(const std::string& digits, int rowNumber,
                                              TUPCEANReader::TRange startRange, int end);

}  // namespace quillon
