#include "oned/MultiFormatOneDReader.h"

#include "oned/Code128Reader.h"

namespace quillon {

TMultiFormatOneDReader::TMultiFormatOneDReader(const THintDictionary* hints) {
  const TBarcodeFormatList* formats =
      HasHint(hints, TDecodeHintType::POSSIBLE_FORMATS)
          ? &hints->GetAs<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS)
          : nullptr;
  const auto holds = [formats](TBarcodeFormat format) {
    return Contains(*formats, format) || Contains(*formats, TBarcodeFormat::ALL_1D);
  };
  if (formats != nullptr) {
    if (holds(TBarcodeFormat::CODE_128)) FReaders.push_back(std::make_unique<TCode128Reader>());
  }
  if (FReaders.empty()) {
    FReaders.push_back(std::make_unique<TCode128Reader>());
  }
}

std::unique_ptr<TReadResult> TMultiFormatOneDReader::DecodeRow(int rowNumber,
                                                               const TBitArray& row,
                                                               const THintDictionary* hints) {
  for (const auto& reader : FReaders)
    if (auto result = reader->DecodeRow(rowNumber, row, hints)) return result;
  return nullptr;
}

void TMultiFormatOneDReader::Reset() {
  for (const auto& reader : FReaders) reader->Reset();
}

}  // namespace quillon
