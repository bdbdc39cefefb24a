#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "support/TestImages.h"

namespace quillon::test {

// Writes image through the formats' own libraries: GIF (grey palette, from the green
// channel), TIFF (RGBA strips), WebP (lossless), or raw PGM/PPM, by the extension of path.
// False for another extension or when the library refuses.
bool WriteWithCodecLibrary(const TTestImage& image, const std::filesystem::path& path);

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::vector<uint8_t>& bytes, const std::filesystem::path& path);

}  // namespace quillon::test
