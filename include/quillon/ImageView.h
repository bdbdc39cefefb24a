#pragma once

#include <cstddef>
#include <cstdint>

#include "quillon/Error.h"
#include "quillon/Export.h"

namespace quillon {

// How the bytes of one pixel are laid out: 8-bit grey, 24-bit colour, or one of the four
// 32-bit layouts (the alpha byte is ignored).
enum class ImageFormat : uint8_t { GREY, RGB, BGR, RGBA, BGRA, ARGB, ABGR };

// Bytes of one pixel of format: 1, 3 or 4.
QUILLON_EXPORT int PixelSize(ImageFormat format);

// A view of an image in the caller's memory; it neither copies nor owns the pixels, which must
// stay alive and unchanged while a read uses the view. Grey images are scanned as they are;
// colour is converted to grey once per read.
class QUILLON_EXPORT ImageView {
 public:
  // data points at the top-left pixel. rowStride is the byte distance from one row to the
  // next (0: width * PixelSize(format)), pixelStride the distance from one pixel to the next
  // in a row (0: PixelSize(format)); either may be negative (a bottom-up image, a mirrored
  // view). Raises quillon::Error when width or height is negative, data is null for an image
  // with pixels, or the strides make pixels overlap.
  ImageView(const void* data, int width, int height, ImageFormat format,
            std::ptrdiff_t rowStride = 0, std::ptrdiff_t pixelStride = 0);

  const uint8_t* data() const { return data_; }
  int width() const { return width_; }
  int height() const { return height_; }
  ImageFormat format() const { return format_; }
  std::ptrdiff_t rowStride() const { return rowStride_; }
  std::ptrdiff_t pixelStride() const { return pixelStride_; }

  // The part of the view from pixel (left, top) on, width x height pixels, clipped to the
  // image (empty where nothing is left): a region of interest, viewing the same pixels. Points
  // read in it are offset by its top-left corner, where it was clipped to.
  ImageView cropped(int left, int top, int width, int height) const;

 private:
  const uint8_t* data_;
  int width_;
  int height_;
  ImageFormat format_;
  std::ptrdiff_t rowStride_;
  std::ptrdiff_t pixelStride_;
};

}  // namespace quillon
