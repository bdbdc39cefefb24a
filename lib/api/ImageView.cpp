/*
 * Describes an image in the caller's memory by pointer, size and strides, copying no pixels. The
 * constructor fills in default strides and rejects layouts whose pixels would overlap. Cropping
 * yields another view on the same memory, so that memory must outlive both.
 */
#include "quillon/ImageView.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "quillon/Error.h"

namespace quillon {

int PixelSize(ImageFormat format) {
  switch (format) {
    case ImageFormat::GREY: return 1;
    case ImageFormat::RGB:
    case ImageFormat::BGR: return 3;
    default: return 4;
  }
}

ImageView::ImageView(const void* data, int width, int height, ImageFormat format,
                     std::ptrdiff_t rowStride, std::ptrdiff_t pixelStride)
    : data_(static_cast<const uint8_t*>(data)),
      width_(width),
      height_(height),
      format_(format),
      rowStride_(rowStride),
      pixelStride_(pixelStride) {
  // Checked before PixelSize, whose default would give 4 for an unknown value. The test relies on
  // GREY and ABGR being the first and last enumerators.
  if (format < ImageFormat::GREY || format > ImageFormat::ABGR)
    throw Error("unknown image format " + std::to_string(static_cast<int>(format)));
  if (width < 0 || height < 0)
    throw Error("image size " + std::to_string(width) + "x" + std::to_string(height) +
                " is negative");
  const std::ptrdiff_t pixel = PixelSize(format);
  if (pixelStride_ == 0) pixelStride_ = pixel;
  // The default row stride is positive even when the pixel stride is negative.
  if (rowStride_ == 0) rowStride_ = width * std::abs(pixelStride_);
  // An empty image may have null data and any strides.
  if (width == 0 || height == 0) return;
  if (data_ == nullptr) throw Error("image data is null");
  // Rows one after the other, or (as in a transposed view) columns one after the other.
  const std::ptrdiff_t row = std::abs(rowStride_), step = std::abs(pixelStride_);
  // A row must reach past its last pixel: 10 RGB pixels at step 3 need 9 * 3 + 3 = 30 bytes. The
  // last row has no successor, so height 1 lifts that demand.
  const bool byRows = step >= pixel && (height == 1 || row >= (width - 1) * step + pixel);
  const bool byColumns = row >= pixel && (width == 1 || step >= (height - 1) * row + pixel);
  if (!byRows && !byColumns)
    throw Error("strides " + std::to_string(rowStride_) + " (row) and " +
                std::to_string(pixelStride_) + " (pixel) make the pixels of a " +
                std::to_string(width) + "x" + std::to_string(height) + " image overlap");
}

ImageView ImageView::cropped(int left, int top, int width, int height) const {
  // In 64 bits: left + width may pass the largest int.
  const auto clip = [](int64_t v, int size) {
    return static_cast<int>(std::clamp<int64_t>(v, 0, size));
  };
  const int x0 = clip(left, width_), y0 = clip(top, height_);
  // A negative left shortens the crop: left -5 and width 10 give columns 0 .. 5, not 0 .. 10.
  const int x1 = std::max(x0, clip(int64_t{left} + std::max(width, 0), width_));
  const int y1 = std::max(y0, clip(int64_t{top} + std::max(height, 0), height_));
  if (x1 == x0 || y1 == y0) return ImageView(data_, 0, 0, format_);
  // The parent's strides are kept, since the rows still lie that far apart in memory.
  return ImageView(data_ + y0 * rowStride_ + x0 * pixelStride_, x1 - x0, y1 - y0, format_,
                   rowStride_, pixelStride_);
}

}  // namespace quillon
