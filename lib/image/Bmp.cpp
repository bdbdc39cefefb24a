/*
 * Decodes a BMP held in memory into opaque RGBA pixels. DecodeBmp works front to back: it reads
 * the header, then any colour masks and palette behind it, and checks each part against the file's
 * length before using it. The pixel loop relies on those checks and tests only palette indexes.
 * TChannel turns masked bits of 16- and 32-bit pixels into 8-bit channels.
 */
#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "image/Decoders.h"

namespace quillon::image {
namespace {

// Little-endian and without a bounds check: the caller makes sure the bytes exist.
uint32_t Read16(std::span<const uint8_t> bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8;
}
uint32_t Read32(std::span<const uint8_t> bytes, size_t at) {
  return Read16(bytes, at) | Read16(bytes, at + 2) << 16;
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct TChannel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  // A zero mask leaves max at 0, so the channel reads as 0 and nothing is divided by zero. Mask
  // 0x03E0 gives shift 5 and max 31.
  explicit TChannel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  uint8_t operator()(uint32_t pixel) const {
    // Full scale maps to 255 and the rest rounds down: 16 of 31 gives 4080 / 31 = 131. The product
    // is 64-bit because a wide mask times 255 overflows 32 bits.
    return max == 0 ? 0 : static_cast<uint8_t>(uint64_t{(pixel & mask) >> shift} * 255 / max);
  }
};

}  // namespace

TRgbaImage DecodeBmp(std::span<const uint8_t> file, int64_t maxPixels) {
  constexpr size_t kFileHeader = 14;
  // Covers the pixel offset and header size read next, even for the shortest header.
  if (file.size() < kFileHeader + 12) throw std::runtime_error("truncated BMP file");
  const uint32_t pixelOffset = Read32(file, 10);
  const uint32_t headerSize = Read32(file, kFileHeader);
  const bool core = headerSize == 12;  // the OS/2 header: 16-bit sizes, 3-byte palette entries
  if (!core && (headerSize < 40 || headerSize > 1024))
    throw std::runtime_error("corrupt BMP file (header of " + std::to_string(headerSize) +
                             " bytes)");
  if (file.size() < kFileHeader + headerSize) throw std::runtime_error("truncated BMP file");
  const std::span<const uint8_t> header = file.subspan(kFileHeader, headerSize);

  // The longer headers store signed 32-bit sizes, so the cast to int32_t must come before widening
  // or a negative value would turn into a huge one.
  const int64_t width =
      core ? int64_t{Read16(header, 4)} : int64_t{static_cast<int32_t>(Read32(header, 4))};
  const int64_t signedHeight =
      core ? int64_t{Read16(header, 6)} : int64_t{static_cast<int32_t>(Read32(header, 8))};
  const uint32_t bits = Read16(header, core ? 10 : 14);
  const uint32_t compression = core ? 0 : Read32(header, 16);
  const bool topDown = signedHeight < 0;
  // Negated in 64 bits, where even the lowest 32-bit height has a positive counterpart.
  const int64_t height = topDown ? -signedHeight : signedHeight;
  CheckImageSize(width, height, maxPixels);

  constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
  if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
    throw std::runtime_error("unsupported BMP file (compression " + std::to_string(compression) +
                             ")");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    throw std::runtime_error("unsupported BMP file (" + std::to_string(bits) + " bits a pixel)");
  if (compression != kRgb && bits != 16 && bits != 32)
    throw std::runtime_error("corrupt BMP file (bit fields for " + std::to_string(bits) +
                             " bits a pixel)");

  // Bit fields sit in the header from version 3 on, else right after it.
  size_t after = kFileHeader + headerSize;
  // Defaults when the file brings no masks: five bits a channel for 16-bit pixels, eight for
  // 32-bit ones.
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (compression != kRgb) {
    if (headerSize >= 52) {
      for (int c = 0; c < 3; ++c) masks[c] = Read32(header, 40 + 4 * c);
    } else {
      // A fourth mask, for alpha, must be present but is not used.
      const size_t count = compression == kAlphaBitFields ? 4 : 3;
      if (file.size() < after + 4 * count) throw std::runtime_error("truncated BMP file");
      for (int c = 0; c < 3; ++c) masks[c] = Read32(file, after + 4 * c);
      after += 4 * count;
    }
  }
  const TChannel red(masks[0]), green(masks[1]), blue(masks[2]);

  const size_t entrySize = core ? 3 : 4;
  size_t colours = 0;
  if (bits <= 8) {
    const uint32_t used = core ? 0 : Read32(header, 32);
    // Zero or an impossible count means the full palette, 16 entries at 4 bits.
    colours = used == 0 || used > (1u << bits) ? size_t{1} << bits : used;
    // Some writers claim more entries than fit before the pixels; take those that do.
    if (pixelOffset > after) colours = std::min(colours, (pixelOffset - after) / entrySize);
    if (file.size() < after + colours * entrySize) throw std::runtime_error("truncated BMP file");
  }
  const uint8_t* palette = file.data() + after;

  // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, stored in 32 bytes.
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  // Dividing the bytes left avoids a product of height and row size that could overflow; the first
  // test keeps the subtraction from wrapping.
  if (pixelOffset > file.size() ||
      (file.size() - pixelOffset) / rowBytes < static_cast<uint64_t>(height))
    throw std::runtime_error("truncated BMP file");

  TRgbaImage image(width, height, maxPixels);
  for (int y = 0; y < image.height(); ++y) {
    // Rows are stored bottom first unless the height was negative.
    const uint8_t* row =
        file.data() + pixelOffset + (topDown ? y : image.height() - 1 - y) * rowBytes;
    uint8_t* out = image.row(y);
    for (int x = 0; x < image.width(); ++x, out += 4) {
      out[3] = 255;
      if (bits <= 8) {
        const int perByte = 8 / bits;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const unsigned index =
            (row[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & ((1u << bits) - 1);
        // The palette may be shorter than the index range; such pixels turn black instead of
        // reading beyond it.
        if (index >= colours) {
          out[0] = out[1] = out[2] = 0;
          continue;
        }
        const uint8_t* entry = palette + index * entrySize;
        // Palette entries and 24-bit pixels are stored blue first, hence the swap.
        out[0] = entry[2], out[1] = entry[1], out[2] = entry[0];
      } else if (bits == 24) {
        const uint8_t* p = row + 3 * static_cast<size_t>(x);
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
      } else {
        const uint8_t* p = row + bits / 8 * static_cast<size_t>(x);
        // The top byte is widened first, since shifting it by 24 as an int could reach the sign
        // bit.
        const uint32_t pixel =
            bits == 16 ? p[0] | p[1] << 8 : p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
        out[0] = red(pixel), out[1] = green(pixel), out[2] = blue(pixel);
      }
    }
  }
  return image;
}

}  // namespace quillon::image
