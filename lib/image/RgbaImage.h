#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quillon::image {

// Raises std::runtime_error unless width x height is a size a decoder may allocate: at least
// one pixel, at most maxPixels, with rows of 32-bit pixels addressable by int. Decoders call
// it with the size a file's header claims, before any pixel memory is taken.
void CheckImageSize(int64_t width, int64_t height, int64_t maxPixels);

// An RGBA image, 8 bits a channel, rows packed, that a decoder fills; it starts transparent
// black.
class TRgbaImage {
 public:
  // Raises std::runtime_error as CheckImageSize does.
  TRgbaImage(int64_t width, int64_t height, int64_t maxPixels);

  int width() const { return width_; }
  int height() const { return height_; }
  size_t size() const { return static_cast<size_t>(width_) * height_ * 4; }
  uint8_t* data() { return pixels_.get(); }
  uint8_t* row(int y) { return pixels_.get() + static_cast<ptrdiff_t>(y) * width_ * 4; }
  uint8_t* pixel(int x, int y) { return row(y) + static_cast<ptrdiff_t>(x) * 4; }

  // Lays every pixel over white paper and makes it opaque, as a printed picture looks; the
  // scan reads colour only. Premultiplied pixels hold colour already scaled by alpha.
  void FlattenOnWhite(bool premultiplied = false);

  std::unique_ptr<uint8_t[]> release() { return std::move(pixels_); }

 private:
  int width_;
  int height_;
  std::unique_ptr<uint8_t[]> pixels_;
};

}  // namespace quillon::image
