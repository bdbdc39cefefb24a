#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/BitmapView.h"

namespace quillon::cli {

// A decoded image file, RGBA 8 bits per channel, owned by this object.
class TImageFile {
 public:
  // Loads path (PNG, JPEG, BMP, GIF, PGM/PPM, TGA). Raises std::runtime_error with a reason
  // fit for the user: unreadable, not an image, truncated, or more than maxPixels pixels.
  static TImageFile Load(const std::string& path, int64_t maxPixels);

  int width() const { return width_; }
  int height() const { return height_; }
  TBitmapView view() const;

 private:
  TImageFile(std::shared_ptr<uint8_t> pixels, int width, int height)
      : pixels_(std::move(pixels)), width_(width), height_(height) {}

  std::shared_ptr<uint8_t> pixels_;
  int width_;
  int height_;
};

}  // namespace quillon::cli
