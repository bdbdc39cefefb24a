#include "pdf417/PDF417Reader.h"

#include <string>

#include "pdf417/PDF417Detector.h"
#include "pdf417/PDF417Macro.h"
#include "pdf417/PDF417Symbol.h"

namespace quillon {

std::vector<std::unique_ptr<TReadResult>> ReadPDF417Symbols(const TBitMatrix& matrix,
                                                            const THintDictionary* hints,
                                                            int maxSymbols) {
  std::vector<std::unique_ptr<TReadResult>> results;
  const bool everyAngle = HasHint(hints, TDecodeHintType::TRY_HARDER);
  for (const auto& reading : pdf417::DetectPDF417(matrix, maxSymbols, everyAngle)) {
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
    results.push_back(std::move(result));
  }
  return results;
}

std::unique_ptr<TReadResult> TPDF417Reader::Decode(TBinaryBitmap& image) {
  return Decode(image, nullptr);
}

std::unique_ptr<TReadResult> TPDF417Reader::Decode(TBinaryBitmap& image,
                                                   const THintDictionary* hints) {
  const TBitMatrix* matrix = image.BlackMatrix();
  if (matrix == nullptr) return nullptr;
  auto results = ReadPDF417Symbols(*matrix, hints, 1);
  return results.empty() ? nullptr : std::move(results.front());
}

}  // namespace quillon
