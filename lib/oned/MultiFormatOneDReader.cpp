/*
 * Turns the format hint into a list of linear readers once, then offers each row to them in list
 * order until one returns a result. Construction fills two lists in step: the owned readers and,
 * at the same index, a plain pointer to each one that works on run widths. DecodeRow uses that
 * pointer to decide whether a reader gets the row itself or its run widths, which are held in a
 * member and shared by those readers.
 */
#include "oned/MultiFormatOneDReader.h"

#include <initializer_list>
#include <type_traits>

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
  // With no format list, or with ALL_1D in it, this is true for every query, so every reader is
  // added.
  const auto holds = [formats](std::initializer_list<TBarcodeFormat> any) {
    if (formats == nullptr || Contains(*formats, TBarcodeFormat::ALL_1D)) return true;
    for (TBarcodeFormat format : any)
      if (Contains(*formats, format)) return true;
    return false;
  };
  // Each reader's type is known here, so the ones reading run widths are noted as they come.
  const auto add = [this]<typename T>(std::unique_ptr<T> reader) {
    // The pointer has to be taken before the move below empties reader. The null entry for other
    // readers keeps both lists at equal indices.
    if constexpr (std::is_base_of_v<TNarrowWideReader, T>) FRunReaders.push_back(reader.get());
    else FRunReaders.push_back(nullptr);
    FReaders.push_back(std::move(reader));
  };
  const auto addEvery = [&](bool every) {
    // UPC_A has no reader of its own: the UPC/EAN reader derives it from an EAN-13 reading.
    if (every || holds({TBarcodeFormat::EAN_13, TBarcodeFormat::UPC_A, TBarcodeFormat::EAN_8,
                        TBarcodeFormat::UPC_E}))
      add(std::make_unique<TMultiFormatUPCEANReader>(hints));
    if (every || holds({TBarcodeFormat::CODE_93})) add(std::make_unique<TCode93Reader>());
    if (every || holds({TBarcodeFormat::CODE_128})) add(std::make_unique<TCode128Reader>());
    if (every || holds({TBarcodeFormat::ITF})) add(std::make_unique<TITFReader>());
    if (every || holds({TBarcodeFormat::CODE_39})) add(std::make_unique<TCode39Reader>());
    if (every || holds({TBarcodeFormat::CODABAR})) add(std::make_unique<TCodaBarReader>());
  };
  addEvery(false);
  // A list that names no linear format with a reader: every reader.
  if (FReaders.empty()) addEvery(true);
}

std::unique_ptr<TReadResult> TMultiFormatOneDReader::DecodeRow(int rowNumber,
                                                               const TBitArray& row,
                                                               const THintDictionary* hints) {
  bool measured = false;
  for (size_t i = 0; i < FReaders.size(); ++i) {
    std::unique_ptr<TReadResult> result;
    if (TNarrowWideReader* runReader = FRunReaders[i]) {
      // Measuring waits for the first run-width reader, so a row decoded by an earlier reader is
      // not measured at all.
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
