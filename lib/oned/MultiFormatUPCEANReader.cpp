/*
 * Looks for a start guard in the row and passes it to the EAN-13, EAN-8 and UPC-E readers in turn,
 * returning the first result. An EAN-13 text with a leading 0 may be turned into a UPC-A result on
 * the way out. The readers are fixed by the hints given at construction, while the UPC-A decision
 * uses the hints passed with each row.
 */
#include "oned/MultiFormatUPCEANReader.h"

#include "oned/EAN13Reader.h"
#include "oned/EAN8Reader.h"
#include "oned/UPCEReader.h"

namespace quillon {
namespace {

const TBarcodeFormatList* PossibleFormats(const THintDictionary* hints) {
  return HasHint(hints, TDecodeHintType::POSSIBLE_FORMATS)
             ? &hints->GetAs<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS)
             : nullptr;
}

}  // namespace

TMultiFormatUPCEANReader::TMultiFormatUPCEANReader(const THintDictionary* hints) {
  if (const TBarcodeFormatList* formats = PossibleFormats(hints)) {
    const bool all = Contains(*formats, TBarcodeFormat::ALL_1D);
    if (all || Contains(*formats, TBarcodeFormat::EAN_13))
      FReaders.push_back(std::make_unique<TEAN13Reader>());
    if (all || Contains(*formats, TBarcodeFormat::EAN_8))
      FReaders.push_back(std::make_unique<TEAN8Reader>());
    if (all || Contains(*formats, TBarcodeFormat::UPC_E))
      FReaders.push_back(std::make_unique<TUPCEReader>());
  }
  // Reached without a format list as well as with one that names none of the three, so the reader
  // list is never empty.
  if (FReaders.empty()) {
    FReaders.push_back(std::make_unique<TEAN13Reader>());
    FReaders.push_back(std::make_unique<TEAN8Reader>());
    FReaders.push_back(std::make_unique<TUPCEReader>());
  }
}

std::unique_ptr<TReadResult> TMultiFormatUPCEANReader::DecodeRow(int rowNumber,
                                                                 const TBitArray& row,
                                                                 const THintDictionary* hints) {
  const std::optional<TUPCEANReader::TRange> startGuard =
      TUPCEANReader::findStartGuardPattern(row);
  // The readers all start from this one guard, so a row without it is given up before any of them
  // runs.
  if (!startGuard) return nullptr;
  for (const auto& reader : FReaders) {
    std::unique_ptr<TReadResult> result = reader->DecodeRow(rowNumber, row, *startGuard, hints);
    if (!result) continue;

    // A UPC-A symbol reads as an EAN-13 symbol whose first digit is 0.
    const TBarcodeFormatList* formats = PossibleFormats(hints);
    // Without a list UPC-A is allowed; a list with EAN_13 but neither UPC_A nor ALL_1D keeps the
    // leading 0.
    const bool canReturnUPCA = formats == nullptr || Contains(*formats, TBarcodeFormat::UPC_A) ||
                               Contains(*formats, TBarcodeFormat::ALL_1D);
    if (result->BarcodeFormat() == TBarcodeFormat::EAN_13 && !result->Text().empty() &&
        result->Text()[0] == '0' && canReturnUPCA) {
      // Dropping the first digit turns 0012345678905 into 012345678905. Metadata and symbology
      // identifier are not constructor arguments, so they are copied separately below.
      auto upca = std::make_unique<TReadResult>(result->Text().substr(1), result->RawBytes(),
                                                result->ResultPoints(), TBarcodeFormat::UPC_A);
      upca->PutAllMetaData(result->ResultMetaData());
      upca->setSymbologyIdentifier(result->SymbologyIdentifier());
      return upca;
    }
    return result;
  }
  return nullptr;
}

void TMultiFormatUPCEANReader::Reset() {
  for (const auto& reader : FReaders) reader->Reset();
}

}  // namespace quillon
