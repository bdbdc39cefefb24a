#include "qrcode/QRCodeReader.h"

#include "core/Exceptions.h"
#include "qrcode/decoder/QRDecoder.h"
#include "qrcode/detector/Detector.h"

namespace quillon {
namespace {

// The share of function-pattern modules a grid must read right to get the slower readings:
// a symbol with damage or glare keeps most of them, a grid sampled off clutter few.
constexpr float kFunctionPatternMatch = 0.8f;

}  // namespace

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
  return decodeDetected(detector, std::move(detected), hints);
}

std::unique_ptr<TReadResult> TQRCodeReader::decodeDetected(
    TDetector& detector, std::unique_ptr<TDetectorResult> detected, const THintDictionary* hints) {
  TQRDecoder decoder;
  // The decoder unmasks and transposes the grid it reads; the guesses start from the grid
  // as sampled.
  const TBitMatrix sampled = detected->bits();
  std::unique_ptr<TDecoderResult> decoded = decoder.decode(detected->bits(), hints);
  if (!decoded) {
    // A finder-like structure in the data near the expected place can pass for the
    // alignment pattern; the finder patterns alone still place the grid of a flat symbol.
    if (auto withoutAlignment = detector.resampleWithoutAlignment(*detected)) {
      decoded = decoder.decode(withoutAlignment->bits(), hints);
      if (decoded) detected = std::move(withoutAlignment);
    }
  }
  // The slower readings only for a grid that shows the function patterns of a symbol.
  const bool worthMore = TQRDecoder::functionPatternMatch(sampled) >= kFunctionPatternMatch;
  if (!decoded && worthMore) decoded = decoder.decodeGuessingFormat(sampled, hints);
  if (!decoded && worthMore) {
    if (auto voted = detector.resampleByVote(*detected)) {
      const TBitMatrix votedGrid = voted->bits();
      try {
        decoded = decoder.decode(voted->bits(), hints);
      } catch (const TGeneralError&) {
        // Malformed data in a second reading: the symbol stays unread.
      }
      if (!decoded) decoded = decoder.decodeGuessingFormat(votedGrid, hints);
      if (decoded) detected = std::move(voted);
    }
  }
  if (!decoded) return nullptr;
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
