#include "qrcode/QRCodeReader.h"

#include "core/Exceptions.h"
#include "qrcode/decoder/QRDecoder.h"
#include "qrcode/detector/Detector.h"

namespace quillon {

std::unique_ptr<TReadResult> TQRCodeReader::Decode(TBinaryBitmap& image) {
  return Decode(image, nullptr);
}

std::unique_ptr<TReadResult> TQRCodeReader::Decode(TBinaryBitmap& image,
                                                   const THintDictionary* hints) {
  const TBitMatrix* matrix = image.BlackMatrix();
  if (matrix == nullptr) return nullptr;
  if (HasHint(hints, TDecodeHintType::PURE_BARCODE)) extractPureSymbol(*matrix);

  TDetector detector(*matrix);
  std::unique_ptr<TDetectorResult> detected = detector.detect(hints);
  if (!detected) return nullptr;
  std::unique_ptr<TDecoderResult> decoded = TQRDecoder().decode(detected->bits(), hints);
  if (!decoded) {
    // A finder-like structure in the data near the expected place can pass for the
    // alignment pattern; the finder patterns alone still place the grid of a flat symbol.
    detected = detector.resampleWithoutAlignment(*detected);
    if (!detected) return nullptr;
    decoded = TQRDecoder().decode(detected->bits(), hints);
    if (!decoded) return nullptr;
  }
  TResultPoints points = detected->points();
  detected.reset();

  if (const TQRCodeDecoderMetaData* other = decoded->Other())
    other->applyMirroredCorrection(points);
  auto result = std::make_unique<TReadResult>(decoded->Text(), decoded->RawBytes(),
                                              std::move(points), TBarcodeFormat::QR_CODE);
  putDecoderMetadata(*result, *decoded);
  return result;
}

void TQRCodeReader::putDecoderMetadata(TReadResult& result, const TDecoderResult& decoded) {
  if (!decoded.ByteSegments().empty())
    result.putMetadata(TResultMetadataType::BYTE_SEGMENTS, decoded.ByteSegments());
  if (!decoded.ECLevel().empty())
    result.putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL, decoded.ECLevel());
  if (decoded.StructuredAppend()) {
    result.putMetadata(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE,
                       decoded.StructuredAppendSequenceNumber());
    result.putMetadata(TResultMetadataType::STRUCTURED_APPEND_PARITY,
                       decoded.StructuredAppendParity());
  }
}

void TQRCodeReader::extractPureSymbol(const TBitMatrix&) {
  throw TNotImplementedError("not supported");
}

}  // namespace quillon
