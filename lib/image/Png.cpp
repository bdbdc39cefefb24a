#include <png.h>

#include <stdexcept>
#include <string>

#include "image/Decoders.h"

namespace quillon::image {
namespace {

std::runtime_error Failure(const png_image& png) {
  const std::string reason = png.message;
  const bool cut = reason.find("beyond end") != std::string::npos ||
                   reason.find("Not enough") != std::string::npos;
  return std::runtime_error((cut ? "truncated PNG file (" : "corrupt PNG file (") + reason + ")");
}

}  // namespace

// libpng's simplified interface reports errors in the image record instead of jumping, keeps
// its warnings there too, and holds libpng's default limits on chunk sizes.
TRgbaImage DecodePng(std::span<const uint8_t> file, int64_t maxPixels) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  struct TRelease {
    png_image* png;
    ~TRelease() { png_image_free(png); }
  } release{&png};
  if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) throw Failure(png);
  TRgbaImage image(png.width, png.height, maxPixels);
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_finish_read(&png, nullptr, image.data(), 0, nullptr)) throw Failure(png);
  image.FlattenOnWhite();
  return image;
}

}  // namespace quillon::image
