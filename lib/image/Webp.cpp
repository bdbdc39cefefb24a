/*
 * Decodes a WebP into RGBA on white through libwebp. DecodeWebp reads the features first, to check
 * the size before pixels are allocated and to choose the way: an animation goes to FirstFrame, a
 * still image straight into the TRgbaImage buffer. Both give colour that is not premultiplied,
 * which is what FlattenOnWhite assumes by default.
 */
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "image/Decoders.h"

namespace quillon::image {
namespace {

struct TDeleteAnimation {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

TRgbaImage FirstFrame(std::span<const uint8_t> file, int64_t maxPixels) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) throw std::runtime_error("WebP decoder unavailable");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const WebPData data{file.data(), file.size()};
  std::unique_ptr<WebPAnimDecoder, TDeleteAnimation> decoder(WebPAnimDecoderNew(&data, &options));
  if (!decoder) throw std::runtime_error("corrupt WebP animation");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info))
    throw std::runtime_error("corrupt WebP animation");
  // The canvas size comes from the animation decoder, and the constructor checks it as well.
  TRgbaImage image(info.canvas_width, info.canvas_height, maxPixels);
  uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp))
    throw std::runtime_error("corrupt or truncated WebP animation");
  // frame belongs to the decoder and goes with it on return, so the pixels are copied. The canvas
  // has 4 bytes a pixel in packed rows, just as image.size() counts.
  std::memcpy(image.data(), frame, image.size());
  return image;
}

}  // namespace

TRgbaImage DecodeWebp(std::span<const uint8_t> file, int64_t maxPixels) {
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(file.data(), file.size(), &features);
  if (status == VP8_STATUS_NOT_ENOUGH_DATA) throw std::runtime_error("truncated WebP file");
  if (status != VP8_STATUS_OK) throw std::runtime_error("corrupt WebP file");
  CheckImageSize(features.width, features.height, maxPixels);
  if (features.has_animation) {
    TRgbaImage image = FirstFrame(file, maxPixels);
    image.FlattenOnWhite();
    return image;
  }
  TRgbaImage image(features.width, features.height, maxPixels);
  // image.size() bounds the writing, and width * 4 is the stride of packed rows.
  if (!WebPDecodeRGBAInto(file.data(), file.size(), image.data(), image.size(), image.width() * 4))
    throw std::runtime_error("corrupt or truncated WebP file");
  image.FlattenOnWhite();
  return image;
}

}  // namespace quillon::image
