#pragma once

#include <cstdint>
#include <span>

namespace quillon::image {

// The orientation tag of a JPEG's EXIF data, from the payload of an APP1 segment (after its
// length): 1 (upright) to 8, as TIFF numbers them; 1 for anything else, a malformed or
// foreign segment included.
int ExifOrientation(std::span<const uint8_t> app1);

}  // namespace quillon::image
