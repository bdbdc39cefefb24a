/*
 * Decodes the six PNM kinds, P1 to P6, into opaque RGBA. TPnmReader holds one position in the
 * file: DecodePnm takes the header's numbers from it in order, then plain files keep calling
 * Number for each sample, while raw files take the rest as a span through Raw and index it by row.
 * The size, and the amount of data it calls for, are checked before pixels are allocated.
 */
#include <cctype>
#include <stdexcept>
#include <string>

#include "image/Decoders.h"

namespace quillon::image {
namespace {

// Reads the file's numbers: header fields and the samples of plain (text) files.
class TPnmReader {
 public:
  explicit TPnmReader(std::span<const uint8_t> file) : file_(file), at_(2) {}

  // The next decimal number, skipping white space and comments; one digit alone for the
  // samples of a plain PBM, which need no space between them.
  uint32_t Number(bool oneDigit = false) {
    while (at_ < file_.size() && (std::isspace(file_[at_]) || file_[at_] == '#')) {
      if (file_[at_] == '#')
        while (at_ < file_.size() && file_[at_] != '\n' && file_[at_] != '\r') ++at_;
      else
        ++at_;
    }
    if (at_ == file_.size()) throw std::runtime_error("truncated PGM/PPM file");
    if (!std::isdigit(file_[at_])) throw std::runtime_error("corrupt PGM/PPM file (not a number)");
    uint64_t value = 0;
    do {
      value = value * 10 + (file_[at_++] - '0');
      // Tested after each digit, so value never gets near overflowing 64 bits.
      if (value > UINT32_MAX) throw std::runtime_error("corrupt PGM/PPM file (number too large)");
    } while (!oneDigit && at_ < file_.size() && std::isdigit(file_[at_]));
    return static_cast<uint32_t>(value);
  }

  size_t Remaining() const { return file_.size() - at_; }

  // The raw samples start after one white-space byte past the header.
  std::span<const uint8_t> Raw() {
    if (at_ == file_.size() || !std::isspace(file_[at_]))
      throw std::runtime_error("truncated PGM/PPM file");
    // Just one byte is skipped, since a raw sample may itself have the value of a white-space
    // character.
    return file_.subspan(at_ + 1);
  }

 private:
  std::span<const uint8_t> file_;
  size_t at_;
};

}  // namespace

TRgbaImage DecodePnm(std::span<const uint8_t> file, int64_t maxPixels) {
  if (file.size() < 3 || file[0] != 'P' || file[1] < '1' || file[1] > '6')
    throw std::runtime_error("not a readable image");
  const int kind = file[1] - '0';
  // Kinds 1 and 4 are bitmaps, 2 and 5 grey, 3 and 6 colour; 1 to 3 are text.
  const bool plain = kind <= 3, bitmap = kind % 3 == 1, colour = kind % 3 == 0;
  TPnmReader reader(file);
  const int64_t width = reader.Number(), height = reader.Number();
  const uint32_t maxValue = bitmap ? 1 : reader.Number();
  if (maxValue == 0 || maxValue > 65535)
    throw std::runtime_error("corrupt PGM/PPM file (maximum sample " + std::to_string(maxValue) +
                             ")");
  CheckImageSize(width, height, maxPixels);

  const int channels = colour ? 3 : 1;
  const size_t sampleBytes = maxValue > 255 ? 2 : 1;
  std::span<const uint8_t> raw;
  // A plain file spends at least a digit and a space on a sample (a digit on a PBM pixel).
  if (plain &&
      reader.Remaining() / (bitmap ? 1 : 2 * channels) < static_cast<uint64_t>(width * height))
    throw std::runtime_error("truncated PGM/PPM file");
  if (!plain) {
    raw = reader.Raw();
    // Bitmap rows are padded to whole bytes, so a width of 10 takes 2. CheckImageSize has made
    // width positive, so the division below has no zero divisor.
    const uint64_t rowBytes = bitmap ? (width + 7) / 8 : width * channels * sampleBytes;
    if (raw.size() / rowBytes < static_cast<uint64_t>(height))
      throw std::runtime_error("truncated PGM/PPM file");
  }
  TRgbaImage image(width, height, maxPixels);
  const size_t rowBytes = bitmap ? (image.width() + 7) / 8 : image.width() * channels * sampleBytes;
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* row = plain ? nullptr : raw.data() + y * rowBytes;
    uint8_t* out = image.row(y);
    for (int x = 0; x < image.width(); ++x, out += 4) {
      out[3] = 255;
      if (bitmap) {
        // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1. A set bit is black.
        const bool black = plain ? reader.Number(true) != 0 : row[x / 8] >> (7 - x % 8) & 1;
        out[0] = out[1] = out[2] = black ? 0 : 255;
        continue;
      }
      for (int c = 0; c < channels; ++c) {
        uint32_t sample = 0;
        if (plain) {
          sample = reader.Number();
        } else {
          const uint8_t* p = row + (static_cast<size_t>(x) * channels + c) * sampleBytes;
          sample = sampleBytes == 2 ? p[0] << 8 | p[1] : p[0];
        }
        if (sample > maxValue)
          throw std::runtime_error("corrupt PGM/PPM file (sample above the maximum)");
        // Scales to 0..255, rounded to nearest: sample 1 of maximum 2 gives (255 + 1) / 2 = 128.
        // The test above keeps the result within a byte.
        out[c] = static_cast<uint8_t>((sample * 255 + maxValue / 2) / maxValue);
      }
      if (!colour) out[1] = out[2] = out[0];
    }
  }
  return image;
}

}  // namespace quillon::image
