#pragma once

#include <array>

#include "oned/UPCEANReader.h"

namespace quillon {

// Reads EAN-13: twelve printed digits, the thirteenth (first) recovered from the parity
// pattern of the left half.
class TEAN13Reader : public TUPCEANReader {
 public:
  // Parity pattern of the six left digits for each first digit; bit 5 is the first digit,
  // a set bit an even-parity (G) digit.
  static constexpr std::array<int, 10> FIRST_DIGIT_PARITIES = {0x00, 0x0B, 0x0D, 0x0E, 0x13,
                                                               0x19, 0x1C, 0x15, 0x16, 0x1A};

  TBarcodeFormat symbolFormat() const override { return TBarcodeFormat::EAN_13; }
  int readMiddle(const TBitArray& row, TRange startRange, std::string& result) override;

 private:
  std::array<int, 4> decodeMiddleCounters{};
};

}  // namespace quillon
