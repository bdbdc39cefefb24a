#include "qrcode/QRCodeReader.h"

#include <cmath>
#include <string>

#include "core/Exceptions.h"
#include "core/PerspectiveTransform.h"
#include "qrcode/decoder/QRDecoder.h"
#include "qrcode/detector/Detector.h"

namespace quillon {
namespace {

// The share of function-pattern modules a grid must read right to get the slower readings:
// a symbol with damage or glare keeps most of them, a grid sampled off clutter few.
constexpr float kFunctionPatternMatch = 0.8f;

// The symbol's corners, clockwise from its top-left, from the finder centres (and the
// bottom-right alignment centre when there is one): the module grid mapped into the image,
// then its outer corners. Empty when the map is degenerate.
std::vector<PointF> CornersOf(const TResultPoints& points, int dimension) {
  const double d = dimension;
  const TResultPoint& bottomLeft = *points[0];
  const TResultPoint& topLeft = *points[1];
  const TResultPoint& topRight = *points[2];
  double bottomRightX, bottomRightY, grid;
  if (points.size() >= 4 && dimension > 21) {
    // The bottom-right alignment pattern's centre lies 6.5 modules in from the edges.
    bottomRightX = points[3]->x();
    bottomRightY = points[3]->y();
    grid = d - 6.5;
  } else {
    bottomRightX = topRight.x() - topLeft.x() + bottomLeft.x();
    bottomRightY = topRight.y() - topLeft.y() + bottomLeft.y();
    grid = d - 3.5;
  }
  // Finder centres lie 3.5 modules in from the symbol's edges.
  const auto transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
      3.5, 3.5, d - 3.5, 3.5, grid, grid, 3.5, d - 3.5, topLeft.x(), topLeft.y(), topRight.x(),
      topRight.y(), bottomRightX, bottomRightY, bottomLeft.x(), bottomLeft.y());
  std::vector<PointF> corners;
  for (PointF corner : {PointF{0, 0}, PointF{d, 0}, PointF{d, d}, PointF{0, d}}) {
    const PointF p = transform.map(corner);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
    corners.push_back(p);
  }
  return corners;
}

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
  return resultOf(*decoded, detected->points());
}

std::unique_ptr<TReadResult> TQRCodeReader::resultOf(const TDecoderResult& decoded,
                                                     TResultPoints points) {
  if (const TQRCodeDecoderMetaData* other = decoded.Other())
    other->applyMirroredCorrection(points);
  auto result = std::make_unique<TReadResult>(decoded.Text(), decoded.RawBytes(),
                                              std::move(points), TBarcodeFormat::QR_CODE);
  if (!decoded.ByteSegments().empty())
    result->putMetadata(TResultMetadataType::BYTE_SEGMENTS, decoded.ByteSegments());
  if (!decoded.ECLevel().empty())
    result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL, decoded.ECLevel());
  result->setECLevel(decoded.ECLevel());
  if (decoded.StructuredAppend()) {
    result->putMetadata(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE,
                        decoded.StructuredAppendSequenceNumber());
    result->putMetadata(TResultMetadataType::STRUCTURED_APPEND_PARITY,
                        decoded.StructuredAppendParity());
    // The sequence byte holds the symbol's index in its high nibble, the count less one in
    // its low one.
    const int sequence = decoded.StructuredAppendSequenceNumber();
    result->setStructuredAppend({sequence >> 4, (sequence & 0x0F) + 1,
                                 std::to_string(decoded.StructuredAppendParity())});
  }
  result->setSymbologyIdentifier("]Q" + std::to_string(decoded.SymbologyModifier()));
  result->setGS1(decoded.FNC1First());
  result->setECI(decoded.HasECI());
  if (decoded.VersionNumber() > 0) {
    result->setVersion(std::to_string(decoded.VersionNumber()));
    if (result->ResultPoints().size() >= 3)
      result->setPosition(CornersOf(result->ResultPoints(), 17 + 4 * decoded.VersionNumber()));
  }
  return result;
}

void TQRCodeReader::extractPureSymbol(const TBitMatrix&) {
  throw TNotImplementedError("not supported");
}

}  // namespace quillon
