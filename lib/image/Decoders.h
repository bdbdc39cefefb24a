#pragma once

#include <cstdint>
#include <span>

#include "image/RgbaImage.h"

namespace quillon::image {

// One decoder per file format. Each takes a whole file, checks the size its header claims
// against maxPixels before allocating pixels, and raises std::runtime_error with a reason fit
// for the user for a corrupt, truncated, unsupported or oversized file. Pixels come back
// opaque unless the format has transparency; JPEG comes back turned as its EXIF orientation
// says, so that points match the picture a viewer shows.
TRgbaImage DecodePng(std::span<const uint8_t> file, int64_t maxPixels);
TRgbaImage DecodeJpeg(std::span<const uint8_t> file, int64_t maxPixels);
TRgbaImage DecodeGif(std::span<const uint8_t> file, int64_t maxPixels);   // the first frame
TRgbaImage DecodeTiff(std::span<const uint8_t> file, int64_t maxPixels);  // the first page
TRgbaImage DecodeWebp(std::span<const uint8_t> file, int64_t maxPixels);  // the first frame
// Uncompressed or bit-field BMP of 1, 4, 8, 16, 24 or 32 bits a pixel.
TRgbaImage DecodeBmp(std::span<const uint8_t> file, int64_t maxPixels);
// PBM, PGM and PPM, plain (text) or raw, up to 16 bits a sample.
TRgbaImage DecodePnm(std::span<const uint8_t> file, int64_t maxPixels);

}  // namespace quillon::image
