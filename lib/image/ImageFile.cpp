/*
 * Loads an image file into memory, picks a decoder by the signature in its first bytes and keeps
 * the RGBA pixels it returns. Load reads through ReadAll, which bounds the file's size by the
 * pixel limit, then hands the bytes to Decode, which also takes bytes already in memory.
 * DecoderFor serves both Decode and HasImageSignature, so the two agree on what counts as an
 * image.
 */
#include "quillon/ImageFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "image/Decoders.h"

namespace quillon {
namespace {

using namespace image;  // the decoders

// No format spends more than this on a pixel, so a larger file cannot hold an image within
// the pixel limit; refusing it spares reading it.
constexpr int64_t kMaxFileBytesPerPixel = 16;
constexpr int64_t kMaxHeaderBytes = 16 << 20;

std::vector<uint8_t> ReadAll(const std::string& path, int64_t maxPixels) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw std::runtime_error("is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::strerror(errno));
  // The min caps maxPixels so that the product and the sum stay within int64_t. For maxPixels of
  // 1,000,000 the limit is 16,777,216 + 16,000,000 = 32,777,216 bytes.
  const int64_t limit =
      kMaxHeaderBytes + std::min(maxPixels, (INT64_MAX - kMaxHeaderBytes) / kMaxFileBytesPerPixel) *
                            kMaxFileBytesPerPixel;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && std::filesystem::is_regular_file(path, ec) && static_cast<int64_t>(size) > limit)
    throw std::runtime_error("file of " + std::to_string(size) +
                             " bytes is too large for an image within the pixel limit");
  std::vector<uint8_t> data;
  // ec is still set when file_size failed, as the test above stops at !ec; then there is no size
  // to reserve.
  if (!ec) data.reserve(size);
  char buffer[1 << 16];
  // The last read usually comes up short and sets the fail bit, so gcount() decides whether its
  // bytes are kept.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    data.insert(data.end(), buffer, buffer + in.gcount());
    // Checked again while reading, for input that has no size beforehand or grows meanwhile.
    if (static_cast<int64_t>(data.size()) > limit)
      throw std::runtime_error("file is too large for an image within the pixel limit");
  }
  if (in.bad()) throw std::runtime_error(std::strerror(errno));
  return data;
}

bool StartsWith(std::span<const uint8_t> file, std::string_view magic, size_t at = 0) {
  return file.size() >= at + magic.size() &&
         std::memcmp(file.data() + at, magic.data(), magic.size()) == 0;
}

using TDecoder = TRgbaImage (*)(std::span<const uint8_t>, int64_t);

// The format from the file's first bytes; the name is never trusted.
TDecoder DecoderFor(std::span<const uint8_t> file) {
  if (StartsWith(file, "\x89PNG\r\n\x1A\n")) return DecodePng;
  if (StartsWith(file, "\xFF\xD8\xFF")) return DecodeJpeg;
  if (StartsWith(file, "GIF87a") || StartsWith(file, "GIF89a")) return DecodeGif;
  // The explicit length keeps the zero byte, at which a plain literal would end.
  if (StartsWith(file, std::string_view("II*\0", 4)) ||
      StartsWith(file, std::string_view("MM\0*", 4)))
    return DecodeTiff;
  // Bytes 4 to 7 hold the RIFF chunk's size, so they are skipped.
  if (StartsWith(file, "RIFF") && StartsWith(file, "WEBP", 8)) return DecodeWebp;
  if (StartsWith(file, "BM")) return DecodeBmp;
  if (file.size() >= 3 && file[0] == 'P' && file[1] >= '1' && file[1] <= '6' &&
      std::isspace(file[2]))
    return DecodePnm;
  return nullptr;
}

}  // namespace

ImageFile ImageFile::Load(const std::string& path, int64_t maxPixels) {
  const std::vector<uint8_t> file = ReadAll(path, maxPixels);
  return Decode(file.data(), file.size(), maxPixels);
}

bool ImageFile::HasImageSignature(const uint8_t* head, size_t size) {
  return DecoderFor({head, size}) != nullptr;
}

ImageFile ImageFile::Decode(const uint8_t* data, size_t size, int64_t maxPixels) {
  if (size == 0) throw std::runtime_error("empty file");
  const std::span<const uint8_t> file(data, size);
  const TDecoder decode = DecoderFor(file);
  if (!decode) throw std::runtime_error("not a readable image (unknown format)");
  TRgbaImage image = decode(file, maxPixels);
  const int width = image.width(), height = image.height();
  return ImageFile(image.release(), width, height);
}

ImageView ImageFile::view() const {
  return ImageView(pixels_.get(), width_, height_, ImageFormat::RGBA);
}

}  // namespace quillon
