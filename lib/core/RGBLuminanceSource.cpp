/*
 * Converts 32-bit pixels to one grey byte each and serves them as rows or as a whole matrix. The
 * constructor converts everything up front, so later reads touch only the shared grey array. A
 * turned source keeps that same upright array and does the turning on reading: GetRow walks a
 * column, and Matrix assembles its copy from such rows.
 */
#include "core/RGBLuminanceSource.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace quillon {
namespace {

// R, G, B byte offsets are template arguments so the loop body has no branches and vectorizes.
template <int R, int G, int B>
void ConvertPixels(const uint8_t* pixels, int count, uint8_t* grey) {
  for (int i = 0; i < count; ++i) {
    const uint8_t* p = pixels + 4 * static_cast<ptrdiff_t>(i);
    // The weights add up to 256, so white gives 255 * 256 >> 8 = 255 and the result always fits a
    // byte.
    grey[i] = static_cast<uint8_t>((p[R] * 77u + p[G] * 150u + p[B] * 29u) >> 8);
  }
}

}  // namespace

void ConvertToGrey(const uint8_t* pixels, TPixelLayout layout, int count, uint8_t* grey) {
  // The template arguments are the byte positions of red, green and blue: in BGRA red is byte 2.
  switch (layout) {
    case TPixelLayout::BGRA: ConvertPixels<2, 1, 0>(pixels, count, grey); break;
    case TPixelLayout::RGBA: ConvertPixels<0, 1, 2>(pixels, count, grey); break;
    case TPixelLayout::ARGB: ConvertPixels<1, 2, 3>(pixels, count, grey); break;
    case TPixelLayout::ABGR: ConvertPixels<3, 2, 1>(pixels, count, grey); break;
  }
}

TRGBLuminanceSource::TRGBLuminanceSource(const TBitmapView& bitmap, int w, int h)
    : TLuminanceSource(std::max(w, 0), std::max(h, 0)), isRotated(false) {
  // The zero fill is what makes a view without pixels come out black. Negative sizes were already
  // raised to 0 by the base's initialiser.
  auto values = std::make_shared<TLuminances>(static_cast<size_t>(FWidth) * FHeight, 0);
  if (bitmap.pixels != nullptr) {
    const ptrdiff_t stride = bitmap.rowStride();
    for (int y = 0; y < FHeight; ++y)
      ConvertToGrey(bitmap.pixels + y * stride, bitmap.layout, FWidth,
                    values->data() + static_cast<size_t>(y) * FWidth);
  }
  luminances = std::move(values);
}

TRGBLuminanceSource::TRGBLuminanceSource(std::shared_ptr<const TLuminances> values, int w, int h)
    : TRGBLuminanceSource(std::move(values), w, h, false) {}

TRGBLuminanceSource::TRGBLuminanceSource(std::shared_ptr<const TLuminances> values, int w, int h,
                                         bool rotated)
    : TLuminanceSource(w, h), luminances(std::move(values)), isRotated(rotated) {}

std::shared_ptr<const TLuminances> TRGBLuminanceSource::Matrix() const {
  // The upright array can be shared as it stands, while a turned image needs its bytes laid out
  // anew.
  if (!isRotated || FWidth == 0) return luminances;
  auto turned = std::make_shared<TLuminances>(static_cast<size_t>(FWidth) * FHeight);
  TLuminances row;
  for (int y = 0; y < FHeight; ++y) {
    GetRow(y, row);
    std::memcpy(turned->data() + static_cast<size_t>(y) * FWidth, row.data(), FWidth);
  }
  return turned;
}

TLuminances& TRGBLuminanceSource::GetRow(int y, TLuminances& row) const {
  // The buffer only grows, so a longer one keeps old bytes past FWidth.
  if (row.size() < static_cast<size_t>(FWidth)) row.resize(FWidth);
  // A row of no pixels copies nothing; the image may have no pixel storage at all.
  if (FWidth == 0) return row;
  if (!isRotated) {
    std::memcpy(row.data(), luminances->data() + static_cast<size_t>(y) * FWidth, FWidth);
    return row;
  }
  // Turned row y is the upright column W - 1 - y, read top to bottom; upright W is our height.
  const int uprightWidth = FHeight;
  // Example: an upright image 3 wide and 2 high turns into one 2 wide and 3 high. Turned row 0
  // starts at index 2 and steps by 3, reading bytes 2 and 5, the right-hand column.
  const uint8_t* column = luminances->data() + (uprightWidth - 1 - y);
  for (int x = 0; x < FWidth; ++x) row[x] = column[static_cast<size_t>(x) * uprightWidth];
  return row;
}

std::unique_ptr<TLuminanceSource> TRGBLuminanceSource::RotateCounterClockwise() const {
  // The constructor taking the flag is private, so std::make_unique could not call it.
  return std::unique_ptr<TLuminanceSource>(
      new TRGBLuminanceSource(luminances, FHeight, FWidth, true));
}

}  // namespace quillon
