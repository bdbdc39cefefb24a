#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "core/BitArray.h"
#include "core/ReadResult.h"
#include "oned/UPCEANReader.h"

namespace quillon {

// Reads a 5-digit UPC/EAN supplement (a suggested retail price), verified by the check digit
// its parity pattern carries. The counters and digit buffer are this instance's scratch.
class TUPCEANExtension5Support {
 public:
  // From a found supplement start; a result with SUGGESTED_PRICE when the digits give a
  // price, or null.
  std::unique_ptr<TReadResult> decodeRow(int rowNumber, const TBitArray& row,
                                         TUPCEANReader::TRange extensionStartRange);

  // The price of five digits: a currency sign chosen by the first digit ("0" the fullwidth
  // pound sign, "5" the dollar), units, "." and two hundredths; "90000" gives the empty text,
  // "99991" "0.00" and "99990" "Used".
  static std::string priceText(std::string_view raw);

 private:
  std::array<int, 4> decodeMiddleCounters{};
  std::string decodeRowStringBuffer;
};

}  // namespace quillon
