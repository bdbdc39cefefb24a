#pragma once

#include <array>
#include <string>
#include <string_view>

#include "oned/UPCEANReader.h"

namespace quillon {

// Reads UPC-E: six digits between the start guard and a six-module end guard, the number
// system (0 or 1) and the check digit carried by the parity pattern of the six. The text is
// the eight digits; the check is that of the UPC-A text they stand for, which the result
// carries as UPC_A_EXPANSION.
class TUPCEReader : public TUPCEANReader {
 public:
  // Space first, ending with a bar.
  static constexpr std::array<int, 6> END_GUARD = {1, 1, 1, 1, 1, 1};
  // Parity pattern of the six digits in number system 0 for each check digit; bit 5 is the
  // first digit, a set bit an even-parity (G) digit. Number system 1 has the complements.
  static constexpr std::array<int, 10> NUMBER_SYSTEM_0_PARITIES = {0x38, 0x34, 0x32, 0x31, 0x2C,
                                                                   0x26, 0x23, 0x2A, 0x29, 0x25};

  TBarcodeFormat symbolFormat() const override { return TBarcodeFormat::UPC_E; }
  int readMiddle(const TBitArray& row, TRange startRange, std::string& result) override;
  bool verifyCheckDigit(std::string_view text) const override;
  // Only an end guard that begins right after the last digit.
  std::optional<TRange> decodeEnd(const TBitArray& row, int endStart) const override;
  void putSymbolMetadata(TReadResult& result) const override;

  // The 12 UPC-A digits of the 8 UPC-E digits (number system, six digits, check digit), or
  // the empty text when upce is not eight digits.
  static std::string convertUPCEtoUPCA(std::string_view upce);

 private:
  std::array<int, 4> decodeMiddleCounters{};
};

}  // namespace quillon
