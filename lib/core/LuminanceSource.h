#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillon {

using TLuminances = std::vector<uint8_t>;

// A greyscale image, one byte per pixel, 0 black to 255 white. Rotation is optional; the base
// refuses it with TNotImplementedError.
class TLuminanceSource {
 public:
  TLuminanceSource(int width, int height) : FWidth(width), FHeight(height) {}
  virtual ~TLuminanceSource() = default;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // The whole image, row-major, Width() * Height() bytes. Callers only read it.
  virtual std::shared_ptr<const TLuminances> Matrix() const = 0;
  // Fills row y (REQUIRES: 0 <= y < Height()) into row, which grows to Width() bytes when
  // shorter and is otherwise reused as it is; returns row.
  virtual TLuminances& GetRow(int y, TLuminances& row) const = 0;

  // A new source, owned by the caller, showing this image a quarter turn counter-clockwise.
  virtual std::unique_ptr<TLuminanceSource> RotateCounterClockwise() const;
  virtual bool RotateSupported() const { return false; }

  // One line per row, "#" "+" "." or " " per pixel from dark to light.
  std::string ToString() const;

 protected:
  int FWidth;
  int FHeight;
};

}  // namespace quillon
