/*
 * Turns an in-memory BGRA image into GIF, TIFF, WebP or PGM/PPM files for tests, picking the
 * encoder by extension. Each encoder has Rgba repack the pixels into the channel order and count
 * its format takes. GIF and TIFF go out row by row through a library handle that must be closed to
 * finish the file, while WebP and PNM are built in memory and saved by WriteBytes.
 */
#include "support/ImageWriters.h"

#include <gif_lib.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <fstream>
#include <iterator>
#include <string>

namespace quillon::test {
namespace {

// channels selects the layout: 1 keeps only the green byte, 3 gives RGB, 4 gives RGBA. The BGRA
// pixel 10, 20, 30, 255 becomes 20, or 30, 20, 10, or 30, 20, 10, 255.
std::vector<uint8_t> Rgba(const TTestImage& image, int channels) {
  std::vector<uint8_t> out;
  out.reserve(image.pixels.size());
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    const uint8_t bgra[4] = {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2],
                             image.pixels[i + 3]};
    if (channels == 1) {
      out.push_back(bgra[1]);
      continue;
    }
    out.insert(out.end(), {bgra[2], bgra[1], bgra[0]});
    if (channels == 4) out.push_back(bgra[3]);
  }
  return out;
}

bool WriteGif(const TTestImage& image, const std::string& name) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(name.c_str(), false, &error);
  if (!gif) return false;
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i),
                  static_cast<GifByteType>(i)};
  // Entry i of the palette is grey level i, so the samples from Rgba serve directly as colour
  // indices.
  ColorMapObject* map = GifMakeMapObject(256, colours);
  std::vector<uint8_t> grey = Rgba(image, 1);
  // giflib needs the screen descriptor before the image descriptor, and both before any line; the
  // && chain stops at the first refusal.
  bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) != GIF_ERROR;
  for (int y = 0; ok && y < image.height; ++y)
    ok = EGifPutLine(gif, grey.data() + static_cast<size_t>(y) * image.width, image.width) !=
         GIF_ERROR;
  // giflib made its own copy of the palette, so this one is still ours to free.
  GifFreeMapObject(map);
  // The close stands first in the condition so that the handle is released even when an earlier
  // step failed.
  return EGifCloseFile(gif, &error) != GIF_ERROR && ok;
}

bool WriteTiff(const TTestImage& image, const std::string& name) {
  TIFF* tiff = TIFFOpen(name.c_str(), "w");
  if (!tiff) return false;
  // The layout tags must be set before the first scanline, since they fix the row size and the
  // encoding.
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // RGB accounts for three of the four samples; this declares the fourth as alpha not multiplied
  // into the colours.
  const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
  TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
  std::vector<uint8_t> rgba = Rgba(image, 4);
  bool ok = true;
  for (int y = 0; ok && y < image.height; ++y)
    ok = TIFFWriteScanline(tiff, rgba.data() + static_cast<size_t>(y) * image.width * 4, y) == 1;
  TIFFClose(tiff);
  return ok;
}

bool WriteWebp(const TTestImage& image, const std::filesystem::path& path) {
  const std::vector<uint8_t> rgba = Rgba(image, 4);
  uint8_t* encoded = nullptr;
  const size_t size =
      WebPEncodeLosslessRGBA(rgba.data(), image.width, image.height, image.width * 4, &encoded);
  // libwebp reports failure as size 0; on success it hands over a buffer that WebPFree must
  // release.
  if (size == 0) return false;
  WriteBytes(std::vector<uint8_t>(encoded, encoded + size), path);
  WebPFree(encoded);
  return true;
}

bool WritePnm(const TTestImage& image, const std::filesystem::path& path, bool colour) {
  // P6 holds RGB triples, P5 single grey samples. The maximum of 255 means one byte per sample,
  // and the newline after it separates header and raster.
  const std::string header = std::string(colour ? "P6" : "P5") + "\n# test\n" +
                             std::to_string(image.width) + " " + std::to_string(image.height) +
                             "\n255\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  const std::vector<uint8_t> samples = Rgba(image, colour ? 3 : 1);
  bytes.insert(bytes.end(), samples.begin(), samples.end());
  WriteBytes(bytes, path);
  return true;
}

}  // namespace

// The match is case-sensitive and includes the dot: .tiff is written, .TIFF returns false.
bool WriteWithCodecLibrary(const TTestImage& image, const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".gif") return WriteGif(image, path.string());
  if (extension == ".tif" || extension == ".tiff") return WriteTiff(image, path.string());
  if (extension == ".webp") return WriteWebp(image, path);
  if (extension == ".pgm" || extension == ".ppm") return WritePnm(image, path, extension == ".ppm");
  return false;
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller can read it.
void WriteBytes(const std::vector<uint8_t>& bytes, const std::filesystem::path& path) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace quillon::test
