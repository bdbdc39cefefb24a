#include "oned/MultiFormatOneDReader.h"

#include <initializer_list>

#include "oned/CodaBarReader.h"
#include "oned/Code128Reader.h"
#include "oned/Code39Reader.h"
#include "oned/Code93Reader.h"
#include "oned/ITFReader.h"
#include "oned/MultiFormatUPCEANReader.h"

namespace quillon {

TMultiFormatOneDReader::TMultiFormatOneDReader(const THintDictionary* hints) {
  const TBarcodeFormatList* formats =
      HasHint(hints, TDecodeHintType::POSSIBLE_FORMATS)
          ? &hints->GetAs<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS)
          : nullptr;
  if (formats != nullptr) {
    const auto holds = [formats](std::initializer_list<TBarcodeFormat> any) {
      if (Contains(*formats, TBarcodeFormat::ALL_1D)) return true;
      for (TBarcodeFormat format : any)
        if (Contains(*formats, format)) return true;
      return false;
    };
    if (holds({TBarcodeFormat::EAN_13, TBarcodeFormat::UPC_A, TBarcodeFormat::EAN_8,
               TBarcodeFormat::UPC_E}))
      FReaders.push_back(std::make_unique<TMultiFormatUPCEANReader>(hints));
    if (holds({TBarcodeFormat::CODE_93})) FReaders.push_back(std::make_unique<TCode93Reader>());
    if (holds({TBarcodeFormat::CODE_128})) FReaders.push_back(std::make_unique<TCode128Reader>());
    if (holds({TBarcodeFormat::ITF})) FReaders.push_back(std::make_unique<TITFReader>());
    if (holds({TBarcodeFormat::CODE_39})) FReaders.push_back(std::make_unique<TCode39Reader>());
    if (holds({TBarcodeFormat::CODABAR})) FReaders.push_back(std::make_unique<TCodaBarReader>());
  }
  // No list, or one that names no linear format with a reader: every reader.
  if (FReaders.empty()) {
    FReaders.push_back(std::make_unique<TMultiFormatUPCEANReader>(hints));
    FReaders.push_back(std::make_unique<TCode93Reader>());
    FReaders.push_back(std::make_unique<TCode128Reader>());
    FReaders.push_back(std::make_unique<TITFReader>());
    FReaders.push_back(std::make_unique<TCode39Reader>());
    FReaders.push_back(std::make_unique<TCodaBarReader>());
  }
  for (const auto& reader : FReaders)
    FRunReaders.push_back(dynamic_cast<TNarrowWideReader*>(reader.get()));
}

std::unique_ptr<TReadResult> TMultiFormatOneDReader::DecodeRow(int rowNumber,
                                                               const TBitArray& row,
                                                               const THintDictionary* hints) {
  bool measured = false;
  for (size_t i = 0; i < FReaders.size(); ++i) {
    std::unique_ptr<TReadResult> result;
    if (TNarrowWideReader* runReader = FRunReaders[i]) {
      if (!measured) FRuns.Measure(row);
      measured = true;
      result = runReader->decodeRuns(rowNumber, FRuns, hints);
    } else {
      result = FReaders[i]->DecodeRow(rowNumber, row, hints);
    }
    if (result) return result;
  }
  return nullptr;
}

void TMultiFormatOneDReader::Reset() {
  for (const auto& reader : FReaders) reader->Reset();
}

}  // namespace quillon
