#pragma once

#include "core/BitmapView.h"
#include "core/LuminanceSource.h"

namespace quillon {

// The greyscale of a 32-bit colour bitmap, converted once at construction with the luma
// weights (77 R + 150 G + 29 B) >> 8. The bitmap is read only by the constructor.
class TRGBLuminanceSource : public TLuminanceSource {
 public:
  // REQUIRES: w <= bitmap.width and h <= bitmap.height when the view has pixels. A view
  // without pixels gives an all-black source of w x h.
  TRGBLuminanceSource(const TBitmapView& bitmap, int w, int h);
  // A source over greyscale values already computed; luminances holds w * h bytes.
  TRGBLuminanceSource(std::shared_ptr<const TLuminances> luminances, int w, int h);

  // The upright source hands out its own array; a turned one builds a new array.
  std::shared_ptr<const TLuminances> Matrix() const override;
  TLuminances& GetRow(int y, TLuminances& row) const override;
  // Shares this source's pixels; the turned source's (x, y) is this one's (W - 1 - y, x).
  std::unique_ptr<TLuminanceSource> RotateCounterClockwise() const override;
  bool RotateSupported() const override { return true; }

 private:
  TRGBLuminanceSource(std::shared_ptr<const TLuminances> luminances, int w, int h,
                      bool isRotated);

  std::shared_ptr<const TLuminances> luminances;  // always in upright orientation
  bool isRotated;
};

// Converts count 32-bit pixels to greyscale; the conversion every source uses.
void ConvertToGrey(const uint8_t* pixels, TPixelLayout layout, int count, uint8_t* grey);

}  // namespace quillon
