#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/BitmapView.h"

namespace quillon::cli {

// A decoded image file, RGBA 8 bits per channel, opaque (transparent pixels are laid over
// white), owned by this object. JPEG photos come upright as their EXIF orientation says.
class TImageFile {
 public:
  // Loads path (PNG, JPEG, GIF, TIFF, WebP, BMP, PBM/PGM/PPM). Raises std::runtime_error with
  // a reason fit for the user: unreadable, not an image, corrupt, truncated, or more than
  // maxPixels pixels (checked from the header, before the pixels are decoded).
  static TImageFile Load(const std::string& path, int64_t maxPixels);
  // The same for a file already in memory.
  static TImageFile Decode(std::span<const uint8_t> file, int64_t maxPixels);
  // Whether a file starting with head is in a format Load reads, told by its signature as Load
  // tells it; head holds the first kSignatureBytes bytes (all of a shorter file).
  static constexpr size_t kSignatureBytes = 12;
  static bool HasImageSignature(std::span<const uint8_t> head);

  int width() const { return width_; }
  int height() const { return height_; }
  TBitmapView view() const;

 private:
  TImageFile(std::shared_ptr<uint8_t[]> pixels, int width, int height)
      : pixels_(std::move(pixels)), width_(width), height_(height) {}

  std::shared_ptr<uint8_t[]> pixels_;
  int width_;
  int height_;
};

}  // namespace quillon::cli
