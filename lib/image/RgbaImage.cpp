/*
 * Checks image sizes and holds the pixel buffer that decoders fill. The constructor runs
 * CheckImageSize first, so the casts to int lose nothing, and FlattenOnWhite blends a filled
 * buffer in place.
 */
#include "image/RgbaImage.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

namespace quillon::image {

void CheckImageSize(int64_t width, int64_t height, int64_t maxPixels) {
  if (width <= 0 || height <= 0) throw std::runtime_error("image has no pixels");
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // The division keeps the product from overflowing for sizes a hostile header may claim.
  if (width > maxPixels / height)
    throw std::runtime_error("image of " + size + " pixels exceeds the limit of " +
                             std::to_string(maxPixels) + " pixels");
  // Keeps a row's width * 4 bytes within int.
  if (width > INT_MAX / 4 || height > INT_MAX)
    throw std::runtime_error("image of " + size + " pixels is too wide to scan");
}

TRgbaImage::TRgbaImage(int64_t width, int64_t height, int64_t maxPixels) {
  CheckImageSize(width, height, maxPixels);
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  pixels_ = std::make_unique<uint8_t[]>(size());
}

void TRgbaImage::FlattenOnWhite(bool premultiplied) {
  uint8_t* p = data();
  for (uint8_t* end = p + size(); p != end; p += 4) {
    const unsigned alpha = p[3];
    if (alpha == 255) continue;
    // Straight colour 100 at alpha 128 gives (12800 + 32385 + 127) / 255 = 177. A premultiplied
    // colour has its alpha in it already, so its scale is 255; one larger than its alpha could
    // pass 255, hence the min.
    const unsigned scale = premultiplied ? 255 : alpha;
    for (int c = 0; c < 3; ++c)
      p[c] = static_cast<uint8_t>(std::min(255u, (p[c] * scale + 255 * (255 - alpha) + 127) / 255));
    p[3] = 255;
  }
}

}  // namespace quillon::image
