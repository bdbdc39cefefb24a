#include "pdf417/PDF417Reader.h"

#include <string>

#include "pdf417/PDF417Detector.h"
#include "pdf417/PDF417Macro.h"
#include "pdf417/PDF417Symbol.h"

namespace quillon {

std::unique_ptr<TReadResult> TPDF417Reader::Decode(TBinaryBitmap& image) {
  return Decode(image, nullptr);
}

std::unique_ptr<TReadResult> TPDF417Reader::Decode(TBinaryBitmap& image,
                                                   const THintDictionary* hints) {
  const TBitMatrix* matrix = image.BlackMatrix();
  if (matrix == nullptr) return nullptr;
  const bool everyAngle = HasHint(hints, TDecodeHintType::TRY_HARDER);
  for (const auto& reading : pdf417::DetectPDF417(*matrix, 4, everyAngle)) {
    const auto symbol = pdf417::DecodePDF417(reading.codewords, reading.ecLevel, hints);
    if (!symbol) continue;
    const pdf417::TMessage& m = symbol->message;
    TResultPoints points;
    for (const auto& c : reading.corners) points.push_back(std::make_shared<TResultPoint>(c.x, c.y));
    auto result = std::make_unique<TReadResult>(m.text, m.bytes, points, TBarcodeFormat::PDF417);
    result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                        std::to_string(reading.ecLevel));
    if (m.macro) {
      result->putMetadata(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE, m.macro->segmentIndex);
      result->putMetadata(TResultMetadataType::PDF417_EXTRA_METADATA,
                          pdf417::MacroFieldsText(*m.macro));
    }
    return result;
  }
  return nullptr;
}

}  // namespace quillon
