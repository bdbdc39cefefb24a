#pragma once

#include <cstddef>
#include <cstdint>

namespace quillon {

// Byte order of one 32-bit pixel in memory. Qt's Format_ARGB32/RGB32 on little-endian
// machines is BGRA; stb_image with four channels is RGBA.
enum class TPixelLayout { BGRA, RGBA, ARGB, ABGR };

// A non-owning view of a 32-bit colour image, the bitmap every scan takes. The pixels must
// stay alive and unchanged while a scan reads them. A view without pixels (null) is read as
// an all-black image of its width and height.
struct TBitmapView {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes from one row to the next; 0 means width * 4
  TPixelLayout layout = TPixelLayout::BGRA;

  // Wide enough for rows of more than 2^29 pixels.
  ptrdiff_t rowStride() const { return stride != 0 ? stride : ptrdiff_t{width} * 4; }
};

}  // namespace quillon
