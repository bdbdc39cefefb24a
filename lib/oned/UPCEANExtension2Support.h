#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/BitArray.h"
#include "core/ReadResult.h"
#include "oned/UPCEANReader.h"

namespace quillon {

// Reads a 2-digit UPC/EAN supplement (an issue number), verified by its parity pattern.
// The counters and digit buffer are this instance's scratch.
class TUPCEANExtension2Support {
 public:
  // From a found supplement start; a result with ISSUE_NUMBER, or null.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row,
                                         TUPCEANReader::TRange extensionStartRange);

 private:
  std::array<int, 4> decodeMiddleCounters{};
  std::string decodeRowStringBuffer;
};

}  // namespace quillon
