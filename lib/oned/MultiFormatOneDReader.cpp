#include "oned/MultiFormatOneDReader.h"

namespace quillon {

// Placeholder until the linear readers land: finds nothing.
TMultiFormatOneDReader::TMultiFormatOneDReader(const THintDictionary*) {}

std::unique_ptr<TReadResult> TMultiFormatOneDReader::Decode(TBinaryBitmap& image) {
  return Decode(image, nullptr);
}

std::unique_ptr<TReadResult> TMultiFormatOneDReader::Decode(TBinaryBitmap&, const THintDictionary*) {
  return nullptr;
}

}  // namespace quillon
