/*
 * Decodes the first image of a GIF held in memory through giflib, which pulls its bytes by way of
 * ReadGif. DecodeGif walks the records in file order, remembering the transparent index from a
 * graphic control extension until an image descriptor arrives; DrawFrame then reads that image's
 * rows onto a white screen. Errors that giflib reports there become std::runtime_error in Fail,
 * and the unique_ptr closes the decoder on each way out.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/Decoders.h"

namespace quillon::image {
namespace {

struct TGifInput {
  std::span<const uint8_t> file;
  size_t at = 0;
};

// Hands giflib at most what is left, so at never passes the file's end; giflib takes the short
// count there as a failed read.
int ReadGif(GifFileType* gif, GifByteType* buffer, int count) {
  auto* input = static_cast<TGifInput*>(gif->UserData);
  const size_t n =
      std::min(static_cast<size_t>(std::max(count, 0)), input->file.size() - input->at);
  std::memcpy(buffer, input->file.data() + input->at, n);
  input->at += n;
  return static_cast<int>(n);
}

struct TCloseGif {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

[[noreturn]] void Fail(int error) {
  const char* reason = GifErrorString(error);
  const std::string text = reason ? reason : "unknown error";
  if (error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON)
    throw std::runtime_error("truncated GIF file (" + text + ")");
  throw std::runtime_error("corrupt GIF file (" + text + ")");
}

// The transparent colour index a graphic control extension gives, or -1.
int TransparentIndex(const GifByteType* extension) {
  // Byte 0 is the block's length, bit 0 of byte 1 says whether a transparent index is given, and
  // byte 4 is that index, hence the length of at least 4.
  return extension[0] >= 4 && (extension[1] & 1) ? extension[4] : -1;
}

// Draws the first frame onto the logical screen, which starts white: the rows of an interlaced
// frame come in four passes.
void DrawFrame(GifFileType* gif, int transparent, TRgbaImage& screen) {
  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colours) throw std::runtime_error("corrupt GIF file (no colour table)");
  std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
  // With a height of 10 the passes give rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
  constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = frame.Interlace ? kStart[pass] : 0; y < frame.Height;
         y += frame.Interlace ? kStep[pass] : 1) {
      // Rows come from one compressed stream, so those that fall below the screen are read too.
      if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) Fail(gif->Error);
      const int64_t screenY = int64_t{frame.Top} + y;
      if (screenY >= screen.height()) continue;
      for (int x = 0; x < frame.Width; ++x) {
        const int64_t screenX = int64_t{frame.Left} + x;
        if (screenX >= screen.width() || line[x] == transparent) continue;
        uint8_t* pixel = screen.pixel(static_cast<int>(screenX), static_cast<int>(screenY));
        if (line[x] < colours->ColorCount) {
          const GifColorType& c = colours->Colors[line[x]];
          pixel[0] = c.Red, pixel[1] = c.Green, pixel[2] = c.Blue;
        } else {
          pixel[0] = pixel[1] = pixel[2] = 0;
        }
      }
    }
  }
}

}  // namespace

TRgbaImage DecodeGif(std::span<const uint8_t> file, int64_t maxPixels) {
  TGifInput input{file, 0};
  int error = 0;
  std::unique_ptr<GifFileType, TCloseGif> gif(DGifOpen(&input, ReadGif, &error));
  if (!gif) Fail(error);
  CheckImageSize(gif->SWidth, gif->SHeight, maxPixels);
  int transparent = -1;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) Fail(gif->Error);
    if (record == TERMINATE_RECORD_TYPE) throw std::runtime_error("GIF file holds no image");
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* extension = nullptr;
      if (DGifGetExtension(gif.get(), &code, &extension) == GIF_ERROR) Fail(gif->Error);
      if (code == GRAPHICS_EXT_FUNC_CODE && extension) transparent = TransparentIndex(extension);
      // The sub-blocks must be read to the end, where extension becomes null, before the next
      // record type can be read.
      while (extension)
        if (DGifGetExtensionNext(gif.get(), &extension) == GIF_ERROR) Fail(gif->Error);
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR) Fail(gif->Error);
      // The frame's size is separate from the screen's and sizes DrawFrame's row buffer, so it
      // gets its own check.
      CheckImageSize(gif->Image.Width, gif->Image.Height, maxPixels);
      TRgbaImage screen(gif->SWidth, gif->SHeight, maxPixels);
      // Fills alpha too, which DrawFrame leaves alone.
      std::memset(screen.data(), 255, screen.size());
      DrawFrame(gif.get(), transparent, screen);
      return screen;
    }
  }
}

}  // namespace quillon::image
