#include "scan/MultiFormatReader.h"

#include <algorithm>
#include <initializer_list>

#include "oned/MultiFormatOneDReader.h"
#include "qrcode/QRCodeReader.h"

namespace quillon {
namespace {

bool RequestsLinear(const TBarcodeFormatList& formats) {
  for (TBarcodeFormat f :
       {TBarcodeFormat::ALL_1D, TBarcodeFormat::UPC_A, TBarcodeFormat::UPC_E,
        TBarcodeFormat::EAN_13, TBarcodeFormat::EAN_8, TBarcodeFormat::OTHER_1D_2,
        TBarcodeFormat::CODE_39, TBarcodeFormat::CODE_93, TBarcodeFormat::CODE_128,
        TBarcodeFormat::ITF, TBarcodeFormat::OTHER_1D_4096, TBarcodeFormat::OTHER_1D_8192}) {
    if (Contains(formats, f)) return true;
  }
  return false;
}

}  // namespace

void TMultiFormatReader::Sethints(const THintDictionary* hints) {
  FHints = hints;
  const bool tryHarder = HasHint(hints, TDecodeHintType::TRY_HARDER);
  const TBarcodeFormatList* formats =
      HasHint(hints, TDecodeHintType::POSSIBLE_FORMATS)
          ? &hints->GetAs<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS)
          : nullptr;

  if (formats != nullptr) {
    const bool addOneDReader = RequestsLinear(*formats);
    readers = std::make_unique<std::vector<IReaderPtr>>();
    if (addOneDReader && !tryHarder)
      readers->push_back(std::make_shared<TMultiFormatOneDReader>(hints));
    if (Contains(*formats, TBarcodeFormat::QR_CODE))
      readers->push_back(std::make_shared<TQRCodeReader>());
    // Trying harder, the slower linear search goes last, so a restricted scan still reads
    // linear symbols after the cheaper readers have had their turn.
    if (addOneDReader && tryHarder)
      readers->push_back(std::make_shared<TMultiFormatOneDReader>(hints));
  }
  if (readers && !readers->empty()) return;

  if (!readers) readers = std::make_unique<std::vector<IReaderPtr>>();
  readers->push_back(std::make_shared<TMultiFormatOneDReader>(hints));
  readers->push_back(std::make_shared<TQRCodeReader>());
}

std::unique_ptr<TReadResult> TMultiFormatReader::Decode(TBinaryBitmap& image) {
  Sethints(nullptr);
  return decodeWithReaders(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::Decode(TBinaryBitmap& image,
                                                        const THintDictionary* pHints) {
  Sethints(pHints);
  return decodeWithReaders(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::Decode(TBinaryBitmap& image, bool) {
  return decodeWithReaders(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::DecodeWithState(TBinaryBitmap& image) {
  if (!readers) Sethints(nullptr);
  return decodeWithReaders(image);
}

void TMultiFormatReader::Reset() {
  if (!readers) return;
  for (const IReaderPtr& reader : *readers) reader->Reset();
}

std::unique_ptr<TReadResult> TMultiFormatReader::decodeWithReaders(TBinaryBitmap& image) {
  if (!readers) return nullptr;
  for (auto it = readers->begin(); it != readers->end(); ++it) {
    IReader& reader = **it;
    reader.Reset();
    if (auto result = reader.Decode(image, FHints)) {
      std::rotate(readers->begin(), it, it + 1);
      return result;
    }
  }
  return nullptr;
}

}  // namespace quillon
