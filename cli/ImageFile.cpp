/*
 * Turns an image file into RGBA pixels in memory that a scan reads through a TBitmapView. Load
 * reads the whole file, tests its size and header, and only then lets stb_image decode it. A
 * refusal is a std::runtime_error holding the bare reason, without the path. The pixels are shared
 * and freed by stb_image's own function, so a view must not outlive the last TImageFile that holds
 * them.
 */
#include "ImageFile.h"

#include <stb/stb_image.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace quillon::cli {
namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::error_code ec;
  // The error_code overload keeps a missing path from throwing here; the open below then fails and
  // gives the reason.
  if (std::filesystem::is_directory(path, ec)) throw std::runtime_error("is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::strerror(errno));
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error(std::strerror(errno));
  return data;
}

bool IsJpeg(const std::vector<uint8_t>& data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// The JPEG decoder fills a cut-off scan with grey instead of failing, so a missing
// end-of-image marker is the one sign of a truncated file.
bool HasJpegEnd(const std::vector<uint8_t>& data) {
  // i stands just past a candidate marker, so up to 64 bytes may follow it: in a 100-byte file i
  // runs from 100 down to 36. Adding 64 to i, not subtracting it from the size, keeps short files
  // from wrapping below zero.
  for (size_t i = data.size(); i >= 2 && i + 64 >= data.size(); --i)
    if (data[i - 2] == 0xFF && data[i - 1] == 0xD9) return true;
  return false;
}

}  // namespace

TImageFile TImageFile::Load(const std::string& path, int64_t maxPixels) {
  const std::vector<uint8_t> data = ReadAll(path);
  if (data.empty()) throw std::runtime_error("empty file");
  if (data.size() > static_cast<size_t>(INT32_MAX)) throw std::runtime_error("file too large");
  const int size = static_cast<int>(data.size());

  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data.data(), size, &width, &height, &channels))
    throw std::runtime_error("not a readable image (" + std::string(stbi_failure_reason()) + ")");
  if (width <= 0 || height <= 0) throw std::runtime_error("image has no pixels");
  // Widened before multiplying, since the product of two ints can overflow.
  if (static_cast<int64_t>(width) * height > maxPixels)
    throw std::runtime_error("image of " + std::to_string(width) + "x" + std::to_string(height) +
                             " pixels exceeds the limit of " + std::to_string(maxPixels) +
                             " pixels");
  if (IsJpeg(data) && !HasJpegEnd(data)) throw std::runtime_error("truncated JPEG file");

  uint8_t* pixels = stbi_load_from_memory(data.data(), size, &width, &height, &channels, 4);
  if (pixels == nullptr)
    throw std::runtime_error("corrupt image (" + std::string(stbi_failure_reason()) + ")");
  return TImageFile(std::shared_ptr<uint8_t>(pixels, stbi_image_free), width, height);
}

TBitmapView TImageFile::view() const {
  return TBitmapView{pixels_.get(), width_, height_, width_ * 4, TPixelLayout::RGBA};
}

}  // namespace quillon::cli
