/*
 * Holds a source's default behaviour: rotation is refused by an exception, and the text picture is
 * built row by row through the subclass's GetRow, reusing one buffer.
 */
#include "core/LuminanceSource.h"

#include "core/Exceptions.h"

namespace quillon {

std::unique_ptr<TLuminanceSource> TLuminanceSource::RotateCounterClockwise() const {
  throw TNotImplementedError("This luminance source does not support rotation.");
}

std::string TLuminanceSource::ToString() const {
  std::string text;
  // The extra character per row is the line break.
  text.reserve(static_cast<size_t>(FHeight) * (FWidth + 1));
  TLuminances row;
  for (int y = 0; y < FHeight; ++y) {
    GetRow(y, row);
    for (int x = 0; x < FWidth; ++x) {
      const uint8_t v = row[x];
      text += v < 64 ? '#' : v < 128 ? '+' : v < 192 ? '.' : ' ';
    }
    text += '\n';
  }
  return text;
}

}  // namespace quillon
