#pragma once

#include <array>

#include "oned/UPCEANReader.h"

namespace quillon {

// Reads EAN-8: four odd-parity digits on each side of the centre guard.
class TEAN8Reader : public TUPCEANReader {
 public:
  TBarcodeFormat symbolFormat() const override { return TBarcodeFormat::EAN_8; }
  int readMiddle(const TBitArray& row, TRange startRange, std::string& result) override;

 private:
  std::array<int, 4> decodeMiddleCounters{};
};

}  // namespace quillon
