/*
 * Runs a symbol-reading function over an image's black matrix and hands back its first result, and
 * packs a four-cornered symbol into a result.
 */
#include "core/MatrixReader.h"

#include <cmath>

namespace quillon {

std::unique_ptr<TReadResult> MatrixReader::Decode(TBinaryBitmap& image, const THintDictionary*) {
  const TBitMatrix* matrix = image.BlackMatrix();
  // An image without a black matrix counts as nothing found, not as an error.
  if (matrix == nullptr) return nullptr;
  auto results = read_(*matrix, false);
  return results.empty() ? nullptr : std::move(results.front());
}

std::unique_ptr<TReadResult> ResultAtCorners(std::string text, TByteArray rawBytes,
                                             const std::array<PointF, 4>& corners,
                                             TBarcodeFormat format) {
  TResultPoints points;
  for (const PointF& p : corners)
    points.push_back(std::make_shared<TResultPoint>(static_cast<float>(p.x), static_cast<float>(p.y)));
  auto result = std::make_unique<TReadResult>(std::move(text), std::move(rawBytes), std::move(points), format);
  const PointF across = corners[1] - corners[0];
  // The angle comes from the top edge, corner 0 to corner 1. Adding 360 before the remainder
  // brings negative angles into 0 to 359: -90 becomes 270.
  const int degrees = static_cast<int>(std::lround(std::atan2(across.y, across.x) * 180 / M_PI));
  result->putMetadata(TResultMetadataType::ORIENTATION, (degrees + 360) % 360);
  result->setPosition({corners.begin(), corners.end()});
  return result;
}

}  // namespace quillon
