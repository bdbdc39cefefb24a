#include "qrcode/QRCodeReader.h"

namespace quillon {

// Placeholder until QR location and decoding land: finds nothing.
std::unique_ptr<TReadResult> TQRCodeReader::Decode(TBinaryBitmap& image) {
  return Decode(image, nullptr);
}

std::unique_ptr<TReadResult> TQRCodeReader::Decode(TBinaryBitmap&, const THintDictionary*) {
  return nullptr;
}

}  // namespace quillon
