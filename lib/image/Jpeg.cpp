#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "image/Decoders.h"
#include "image/Exif.h"

namespace quillon::image {
namespace {

// Progressive files may repeat scans without end, each a pass over the whole image; real
// encoders write a dozen.
constexpr int kMaxScans = 500;

struct TJpegErrors {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it leads back here
  std::jmp_buf jump;
  bool truncated;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void GiveUp(j_common_ptr info) {
  auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings go unprinted. libjpeg fills data missing at the end with grey and warns; that is a
// truncated file, not a picture.
void Warn(j_common_ptr info, int level) {
  if (level >= 0) return;
  if (info->err->msg_code == JWRN_JPEG_EOF) {
    reinterpret_cast<TJpegErrors*>(info->err)->truncated = true;
    GiveUp(info);
  }
  ++info->err->num_warnings;
}

void WatchScans(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) {
    auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
    std::longjmp(errors->jump, 1);
  }
}

struct TJpegDecoder {
  jpeg_decompress_struct info{};
  TJpegErrors errors{};
  jpeg_progress_mgr progress{};

  TJpegDecoder() {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = GiveUp;
    errors.manager.emit_message = Warn;
    progress.progress_monitor = WatchScans;
  }
  ~TJpegDecoder() { jpeg_destroy_decompress(&info); }
  TJpegDecoder(const TJpegDecoder&) = delete;
  TJpegDecoder& operator=(const TJpegDecoder&) = delete;

  std::runtime_error Failure() const {
    if (errors.truncated) return std::runtime_error("truncated JPEG file");
    return std::runtime_error("corrupt JPEG file (" + std::string(errors.message) + ")");
  }
};

// Runs step; false when libjpeg gave up meanwhile. libjpeg leaves by longjmp past step, so
// step holds no object with a destructor.
template <typename Step>
bool Guarded(TJpegDecoder& decoder, const Step& step) {
  if (setjmp(decoder.errors.jump) != 0) return false;
  step();
  return true;
}

int Orientation(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1) continue;
    const int orientation = ExifOrientation({marker->data, marker->data_length});
    if (orientation != 1) return orientation;
  }
  return 1;
}

// Where the pixels of source row y (of a width x height picture) go in the upright image:
// the first pixel's place and the step from one to the next, for each EXIF orientation.
struct TRowPlacement {
  uint8_t* first;
  ptrdiff_t step;
};

TRowPlacement PlaceRow(TRgbaImage& image, int orientation, int y, int width, int height) {
  const ptrdiff_t across = 4, down = ptrdiff_t{image.width()} * 4;
  switch (orientation) {
    case 2:
      return {image.pixel(width - 1, y), -across};
    case 3:
      return {image.pixel(width - 1, height - 1 - y), -across};
    case 4:
      return {image.pixel(0, height - 1 - y), across};
    case 5:
      return {image.pixel(y, 0), down};
    case 6:
      return {image.pixel(height - 1 - y, 0), down};
    case 7:
      return {image.pixel(height - 1 - y, width - 1), -down};
    case 8:
      return {image.pixel(y, width - 1), -down};
    default:
      return {image.pixel(0, y), across};
  }
}

// One decoded row to its place: RGBA as it is, CMYK (inverted when Adobe wrote it) to RGB.
void PutRow(const uint8_t* row, int width, bool cmyk, bool inverted, TRowPlacement place) {
  uint8_t* target = place.first;
  for (int x = 0; x < width; ++x, row += 4, target += place.step) {
    if (!cmyk) {
      std::memcpy(target, row, 4);
      continue;
    }
    const unsigned k = inverted ? row[3] : 255 - row[3];
    for (int c = 0; c < 3; ++c)
      target[c] = static_cast<uint8_t>(((inverted ? row[c] : 255 - row[c]) * k + 127) / 255);
    target[3] = 255;
  }
}

}  // namespace

TRgbaImage DecodeJpeg(std::span<const uint8_t> file, int64_t maxPixels) {
  TJpegDecoder decoder;
  jpeg_decompress_struct& info = decoder.info;
  if (!Guarded(decoder, [&] {
        jpeg_create_decompress(&info);
        info.progress = &decoder.progress;
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&info, TRUE);
      }))
    throw decoder.Failure();

  const int orientation = Orientation(info);
  const int64_t width = info.image_width, height = info.image_height;
  const bool turned = orientation >= 5;
  TRgbaImage image(turned ? height : width, turned ? width : height, maxPixels);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  const bool direct = orientation == 1 && !cmyk;
  std::vector<uint8_t> row(direct ? 0 : static_cast<size_t>(width) * 4);
  if (!Guarded(decoder, [&] {
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
          const int y = static_cast<int>(info.output_scanline);
          JSAMPROW target = direct ? image.row(y) : row.data();
          jpeg_read_scanlines(&info, &target, 1);
          if (!direct)
            PutRow(
                row.data(), static_cast<int>(width), cmyk, info.saw_Adobe_marker,
                PlaceRow(image, orientation, y, static_cast<int>(width), static_cast<int>(height)));
        }
      }))
    throw decoder.Failure();
  return image;
}

}  // namespace quillon::image
