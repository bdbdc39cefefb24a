/*
 * Decodes a TIFF held in memory into RGBA through libtiff, whose file access runs over the
 * callbacks here. TTiffInput is their shared state: Read and Seek move its position, and KeepError
 * stores the first error, which DecodeTiff puts in its exception. DecodeTiff sets the memory limit
 * and the handlers before opening, checks the claimed size, lets libtiff convert the pixels and
 * flattens them on white. input is declared before tiff so that it outlives the handle that uses
 * it.
 */
#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "image/Decoders.h"

namespace quillon::image {
namespace {

// The file in memory as libtiff's client I/O, and the first error libtiff reported.
struct TTiffInput {
  std::span<const uint8_t> file;
  toff_t at = 0;
  std::string error;
};

tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size) {
  auto* input = static_cast<TTiffInput*>(handle);
  // Seek may leave at past the end; without this test the subtraction below would wrap.
  if (size <= 0 || input->at >= input->file.size()) return 0;
  const size_t n = std::min<size_t>(static_cast<size_t>(size), input->file.size() - input->at);
  std::memcpy(buffer, input->file.data() + input->at, n);
  input->at += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t Write(thandle_t, void*, tmsize_t) { return 0; }

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  auto* input = static_cast<TTiffInput*>(handle);
  const toff_t base = whence == SEEK_CUR ? input->at : whence == SEEK_END ? input->file.size() : 0;
  // Refuses a sum that would wrap round 64 bits; a place past the end is allowed and reads as
  // empty.
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  input->at = base + offset;
  return input->at;
}

int Close(thandle_t) { return 0; }
toff_t Size(thandle_t handle) { return static_cast<TTiffInput*>(handle)->file.size(); }
int Map(thandle_t, void**, toff_t*) { return 0; }
void Unmap(thandle_t, void*, toff_t) {}

int KeepError(TIFF*, void* handle, const char* module, const char* format, va_list args) {
  auto* input = static_cast<TTiffInput*>(handle);
  // Later errors often just follow from the first, so the first is kept, cut to 255 characters.
  if (input->error.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    input->error = std::string(module ? module : "TIFF") + ": " + text;
  }
  return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TCloseTiff {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

}  // namespace

TRgbaImage DecodeTiff(std::span<const uint8_t> file, int64_t maxPixels) {
  TTiffInput input{file, 0, {}};
  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                       TIFFOpenOptionsFree);
  // Strips and tiles of an image within the pixel limit need no more than this; a header that
  // claims larger ones is refused before libtiff allocates them.
  constexpr int64_t kMaxBytesPerPixel = 8;
  // At least 64 MiB, else 8 bytes a pixel: a limit of 10,000,000 pixels gives 80,000,000 bytes.
  // The inner min keeps the product from overflowing.
  TIFFOpenOptionsSetMaxSingleMemAlloc(
      options.get(),
      std::max<int64_t>(64 << 20, std::min<int64_t>(maxPixels, INT64_MAX / kMaxBytesPerPixel) *
                                      kMaxBytesPerPixel));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &input);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
  // "m": no memory mapping, the file is in memory already.
  std::unique_ptr<TIFF, TCloseTiff> tiff(TIFFClientOpenExt("TIFF", "rm", &input, Read, Write, Seek,
                                                           Close, Size, Map, Unmap, options.get()));
  auto fail = [&](const std::string& what) {
    return std::runtime_error(what + " (" +
                              (input.error.empty() ? "no reason given" : input.error) + ")");
  };
  if (!tiff) throw fail("corrupt or truncated TIFF file");
  // Starting at 0 makes CheckImageSize refuse a file that lacks a size tag.
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  CheckImageSize(width, height, maxPixels);
  char reason[1024] = "";
  if (!TIFFRGBAImageOK(tiff.get(), reason))
    throw std::runtime_error("unsupported TIFF file (" + std::string(reason) + ")");
  TRgbaImage image(width, height, maxPixels);
  // ORIENTATION_TOPLEFT puts the top row first, as TRgbaImage has it; the final 1 makes libtiff
  // stop at an error, so a damaged file fails instead of giving part of a picture.
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height,
                                 reinterpret_cast<uint32_t*>(image.data()), ORIENTATION_TOPLEFT, 1))
    throw fail("corrupt or truncated TIFF file");
  // libtiff packs a pixel as the number A << 24 | B << 16 | G << 8 | R, colour premultiplied.
  if constexpr (std::endian::native == std::endian::big) {
    // A big-endian machine stores that number as A, B, G, R; a little-endian one already has R, G,
    // B, A in memory.
    uint8_t* p = image.data();
    for (uint8_t* end = p + image.size(); p != end; p += 4) std::reverse(p, p + 4);
  }
  image.FlattenOnWhite(true);
  return image;
}

}  // namespace quillon::image
