/*
 * Walks the TIFF structure inside an EXIF payload, header first, then the first directory, until
 * the orientation tag turns up. Offsets count from the TIFF header, and the directory and its
 * entries are checked against the payload's end before they are read; a failed check gives 1.
 */
#include "image/Exif.h"

#include <cstring>

namespace quillon::image {

int ExifOrientation(std::span<const uint8_t> app1) {
  constexpr uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  if (app1.size() < sizeof kExif || std::memcmp(app1.data(), kExif, sizeof kExif) != 0) return 1;
  const std::span<const uint8_t> tiff = app1.subspan(sizeof kExif);
  if (tiff.size() < 8) return 1;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  auto read16 = [&](size_t at) -> uint32_t {
    return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
  };
  auto read32 = [&](size_t at) -> uint32_t {
    return little ? read16(at) | read16(at + 2) << 16 : read16(at) << 16 | read16(at + 2);
  };
  if (read16(2) != 42) return 1;
  const size_t directory = read32(4);
  if (directory > tiff.size() - 2) return 1;
  const size_t entries = read16(directory);
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + i * 12;
    if (entry + 12 > tiff.size()) return 1;
    constexpr uint32_t kOrientationTag = 0x0112, kShort = 3;
    if (read16(entry) != kOrientationTag) continue;
    if (read16(entry + 2) != kShort || read32(entry + 4) != 1) return 1;
    // A SHORT sits in the first two bytes of the four-byte value field in either byte order, so
    // read16 at offset 8 is right for both.
    const uint32_t value = read16(entry + 8);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

}  // namespace quillon::image
