/*
 * Checks the image loader on files made in memory, either encoded by the test writers or put
 * together byte by byte for the BMP and PNM variants. Some are then cut, damaged, given a false
 * size or an EXIF segment. DecodeFile turns a file into RGBA pixels, which the tests look up
 * through Pixel, while Refusal turns a thrown error into text to compare. One test calls the EXIF
 * parser directly on a bare payload.
 */
#include "quillon/ImageFile.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/Exif.h"
#include "scan/ScanManager.h"
#include "support/ImageWriters.h"
#include "support/QrRendering.h"
#include "support/TestImages.h"

namespace quillon::image {
namespace {

// The public loader over a file in memory.
ImageFile DecodeFile(const std::vector<uint8_t>& file, int64_t maxPixels) {
  return ImageFile::Decode(file.data(), file.size(), maxPixels);
}

using TBytes = std::vector<uint8_t>;
// Far above the pictures made here, but below the 16384 x 16384 = 268,435,456 pixels that the
// limit test claims.
constexpr int64_t kLimit = 100'000'000;
const char* const kFormats[] = {".png", ".jpg", ".gif", ".tif", ".webp", ".bmp", ".pgm", ".ppm"};

// The extension is all that tells the writer which format to use, so it must be one of those the
// writer knows.
TBytes Encode(const test::TTestImage& image, const std::string& extension) {
  test::TTempDir dir;
  const auto path = dir / ("image" + extension);
  test::WriteImageFile(image, path);
  return test::ReadBytes(path);
}

TBytes Text(const std::string& text) { return TBytes(text.begin(), text.end()); }

// The reason Decode gives for refusing the file, or "" when it decodes.
std::string Refusal(const TBytes& file, int64_t maxPixels = kLimit) {
  // Only std::runtime_error counts as a refusal; another kind of exception escapes and fails the
  // test that called this.
  try {
    DecodeFile(file, maxPixels);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

// Rows follow each other without padding, four bytes a pixel: in a picture 3 wide, (1, 1) starts
// at byte (1 * 3 + 1) * 4 = 16. Nothing checks the range, so x and y must lie inside the picture.
const uint8_t* Pixel(const ImageFile& file, int x, int y) {
  return file.pixels() + (static_cast<size_t>(y) * file.width() + x) * 4;
}

// Writes over bytes that must already exist, and drops whatever is above 16 bits. 0x0112 becomes
// 01 12 in big-endian order and 12 01 in little-endian.
void Put16(TBytes& bytes, size_t at, uint32_t value, bool bigEndian) {
  bytes[at + (bigEndian ? 0 : 1)] = static_cast<uint8_t>(value >> 8);
  bytes[at + (bigEndian ? 1 : 0)] = static_cast<uint8_t>(value);
}

// The order applies twice, to the halves and to the bytes inside each half: 0x11223344 becomes 11
// 22 33 44 or 44 33 22 11.
void Put32(TBytes& bytes, size_t at, uint32_t value, bool bigEndian) {
  Put16(bytes, at + (bigEndian ? 0 : 2), value >> 16, bigEndian);
  Put16(bytes, at + (bigEndian ? 2 : 0), value & 0xFFFF, bigEndian);
}

// The bit-by-bit CRC-32 that PNG chunks carry: it starts from all ones, takes the low bit first
// and is inverted at the end.
uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
  }
  return ~crc;
}

// The file with the size its header claims set to width x height; the pixel data stays as
// small as it was.
TBytes ClaimSize(TBytes file, const std::string& extension, uint32_t width, uint32_t height) {
  if (extension == ".png") {
    Put32(file, 16, width, true);
    Put32(file, 20, height, true);
    // The checksum covers the chunk's type and its 13 data bytes, 17 in all from byte 12, so it
    // must be computed after both sizes are written. With the old one the file could be refused
    // for its checksum instead of its size.
    Put32(file, 29, Crc32(file.data() + 12, 17), true);
  } else if (extension == ".jpg") {
    // Looks for the baseline frame header, starting past the two-byte start marker. After the
    // marker come a two-byte length and one byte of precision, then the height at 5 and the width
    // at 7. A file without this marker comes back unchanged.
    for (size_t i = 2; i + 9 < file.size(); ++i)
      if (file[i] == 0xFF && file[i + 1] == 0xC0) {
        Put16(file, i + 5, height, true);
        Put16(file, i + 7, width, true);
        break;
      }
  } else if (extension == ".gif") {
    // This is the size of the whole canvas; the frame's own size further on stays as it was.
    Put16(file, 6, width, false);
    Put16(file, 8, height, false);
  } else if (extension == ".tif") {
    // The directory's offset is read as little-endian, so this works only on files in that byte
    // order. Two bytes of entry count come before the 12-byte entries.
    const size_t directory = file[4] | file[5] << 8 | file[6] << 16 | file[7] << 24;
    for (size_t entry = directory + 2; entry + 12 <= file.size(); entry += 12) {
      const uint32_t tag = file[entry] | file[entry + 1] << 8;
      constexpr uint32_t kWidth = 256, kLength = 257, kRowsPerStrip = 278;
      // Rows per strip gets the height as well, so the file goes on claiming that one strip holds
      // the whole picture.
      if (tag != kWidth && tag != kLength && tag != kRowsPerStrip) continue;
      // Type and count are rewritten along with the value, so a 32-bit number fits whichever
      // integer type the writer chose.
      Put16(file, entry + 2, 4, false);  // LONG
      Put32(file, entry + 4, 1, false);
      Put32(file, entry + 8, tag == kWidth ? width : height, false);
    }
  } else if (extension == ".webp") {
    const uint32_t rest = (file[24] >> 4) << 28;  // alpha and version bits after the sizes
    // Each side is stored less one in 14 bits, the width lowest. 16384 is stored as 16383, which
    // fills its field; anything larger would spill into the next one.
    Put32(file, 21, (width - 1) | (height - 1) << 14 | rest, false);
  } else if (extension == ".bmp") {
    Put32(file, 18, width, false);
    Put32(file, 22, height, false);
  } else {
    // A new header goes in front and the old file, cut to 200 bytes, becomes its sample data. The
    // old header needs no removal, because raw samples may be any bytes.
    const std::string header = std::string(extension == ".pgm" ? "P5" : "P6") + "\n" +
                               std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    file.resize(std::min<size_t>(file.size(), 200));
    file.insert(file.begin(), header.begin(), header.end());
  }
  return file;
}

// The format test expects this same text back from the scanner, so the two must change together.
test::TTestImage Symbol() {
  return test::RenderUpright(test::EncodeQr("image formats", 2, 'M'), 4);
}

TEST(ImageFileTest, EveryFormatGivesThePictureAndItScans) {
  const test::TTestImage symbol = Symbol();
  for (const char* extension : kFormats) {
    SCOPED_TRACE(extension);
    const ImageFile file = DecodeFile(Encode(symbol, extension), kLimit);
    ASSERT_EQ(file.width(), symbol.width);
    ASSERT_EQ(file.height(), symbol.height);
    int worst = 0;
    for (int y = 0; y < symbol.height; ++y)
      for (int x = 0; x < symbol.width; ++x) {
        const uint8_t* p = Pixel(file, x, y);
        // The symbol is grey, so red, green and blue must each equal the one grey value; the
        // largest difference over the picture is kept.
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(p[c] - symbol.grey(x, y)));
        ASSERT_EQ(p[3], 255);
      }
    // JPEG is lossy and may stray by up to 64 levels near the sharp module edges. The other
    // formats must give back the exact values.
    EXPECT_LE(worst, std::string(extension) == ".jpg" ? 64 : 0);
    TScanManager manager;
    const auto result = manager.Scan(TBitmapView{file.pixels(), file.width(), file.height(), file.width() * 4, TPixelLayout::RGBA});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), "image formats");
  }
}

TEST(ImageFileTest, CutOrDamagedFilesGiveAClearError) {
  const test::TTestImage symbol = Symbol();
  std::mt19937 random(7);
  for (const char* extension : kFormats) {
    SCOPED_TRACE(extension);
    const TBytes whole = Encode(symbol, extension);
    // One cut leaves just the first bytes, the other ends halfway through the file, so running out
    // of input is tried at two different stages.
    for (const size_t keep : {size_t{16}, whole.size() / 2}) {
      const std::string reason = Refusal(TBytes(whole.begin(), whole.begin() + keep));
      EXPECT_TRUE(reason.find("truncated") != std::string::npos ||
                  reason.find("corrupt") != std::string::npos)
          << keep << " bytes: '" << reason << "'";
    }
    // Damage inside the data decodes to some picture or gives a reason; nothing else.
    for (int round = 0; round < 40; ++round) {
      TBytes damaged = whole;
      for (int k = 0; k < 6; ++k)
        damaged[std::uniform_int_distribution<size_t>(8, damaged.size() - 1)(random)] =
            static_cast<uint8_t>(random());
      // The result is dropped on purpose: a picture and a std::runtime_error both pass, while a
      // crash or another exception does not.
      Refusal(damaged);
    }
  }
}

// The claimed size is over the limit but the pixel data is still that of the small symbol. A
// loader that decoded first would run out of data and give another reason, so the exact message
// shows which check came first.
TEST(ImageFileTest, PixelLimitIsCheckedOnTheHeaderBeforeDecoding) {
  const test::TTestImage symbol = Symbol();
  for (const char* extension : kFormats) {
    SCOPED_TRACE(extension);
    // WebP's header holds at most 16384 a side.
    const TBytes file = ClaimSize(Encode(symbol, extension), extension, 16384, 16384);
    EXPECT_EQ(Refusal(file), "image of 16384x16384 pixels exceeds the limit of 100000000 pixels");
  }
}

// A JPEG's EXIF segment (marker and length included) with one orientation entry.
TBytes ExifSegment(int orientation, bool bigEndian = false) {
  // The length is passed because the text holds a zero byte, at which a plain literal would end.
  TBytes tiff = Text(bigEndian ? std::string("MM\0*", 4) : std::string("II*\0", 4));
  // The header takes 8 bytes, the entry count 2, the single entry 12 and the offset of the next
  // directory 4. New bytes are zero, and a zero offset means that no directory follows.
  tiff.resize(8 + 2 + 12 + 4);
  // The directory starts at byte 8, right behind the header.
  Put32(tiff, 4, 8, bigEndian);
  Put16(tiff, 8, 1, bigEndian);
  Put16(tiff, 10, 0x0112, bigEndian);
  Put16(tiff, 12, 3, bigEndian);
  Put32(tiff, 14, 1, bigEndian);
  // A two-byte value sits in the first half of the entry's four-byte value field, in either byte
  // order.
  Put16(tiff, 18, orientation, bigEndian);
  TBytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  // The length counts itself but not the marker: 10 + 26 = 36 bytes in all, so 34 is written. JPEG
  // lengths are big-endian even when the TIFF data inside is not.
  Put16(segment, 2, static_cast<uint32_t>(segment.size() - 2), true);
  return segment;
}

TEST(ImageFileTest, JpegIsTurnedAsItsExifOrientationSays) {
  // A 48 x 32 picture as the camera stored it: black at the top left, grey at the top right.
  test::TTestImage stored = test::TTestImage::Grey(48, 32, 255);
  // Two squares of different shades are enough to tell all eight orientations apart, since each
  // puts the pair in a different pair of corners. One square alone could not tell a turn from a
  // mirror image.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      stored.setGrey(x, y, 0);
      stored.setGrey(47 - x, y, 128);
    }
  const TBytes jpeg = Encode(stored, ".jpg");
  enum TCorner { TopLeft, TopRight, BottomLeft, BottomRight };
  struct Case {
    int orientation;
    int width, height;
    TCorner black, grey;  // where the viewer shows them
  };
  // Orientations 5 to 8 swap the sides, so 48 x 32 comes out as 32 x 48.
  const Case cases[] = {
      {1, 48, 32, TopLeft, TopRight},       {2, 48, 32, TopRight, TopLeft},
      {3, 48, 32, BottomRight, BottomLeft}, {4, 48, 32, BottomLeft, BottomRight},
      {5, 32, 48, TopLeft, BottomLeft},     {6, 32, 48, TopRight, BottomRight},
      {7, 32, 48, BottomRight, TopRight},   {8, 32, 48, BottomLeft, TopLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    TBytes turned = ExifSegment(c.orientation);
    // The segment has to follow the two-byte start marker, so the file is put together as marker,
    // segment, rest.
    turned.insert(turned.begin(), jpeg.begin(), jpeg.begin() + 2);
    turned.insert(turned.end(), jpeg.begin() + 2, jpeg.end());
    const ImageFile file = DecodeFile(turned, kLimit);
    ASSERT_EQ(file.width(), c.width);
    ASSERT_EQ(file.height(), c.height);
    auto grey = [&](TCorner corner) {
      // Samples lie 4 pixels in from the corner, well inside the 12-pixel squares, where JPEG's
      // blurring at the edges hardly reaches. With a width of 48 the right-hand sample is at 43,
      // and its square spans 36 to 47.
      const int x = corner == TopLeft || corner == BottomLeft ? 4 : c.width - 5;
      const int y = corner == TopLeft || corner == TopRight ? 4 : c.height - 5;
      return Pixel(file, x, y)[1];
    };
    EXPECT_LT(grey(c.black), 40);
    EXPECT_NEAR(grey(c.grey), 128, 30);
  }
}

TEST(ImageFileTest, ExifOrientationReadsOnlyAWellFormedTag) {
  // Drops the marker and length. The payload then starts with the six bytes of "Exif" and two
  // zeros, hence the 6 added to each TIFF offset below.
  auto payload = [](TBytes segment) { return TBytes(segment.begin() + 4, segment.end()); };
  TBytes longValue = payload(ExifSegment(6));
  longValue[6 + 12] = 4;  // the entry's type: LONG
  TBytes pastTheEnd = payload(ExifSegment(6));
  pastTheEnd[6 + 8] = 2;  // two entries, the orientation second, one there
  // Clearing the tag's low byte turns 0x0112 into 0x0100, so the first entry is no longer the
  // orientation. The second would start at byte 22 of 26 and lacks room for its 12 bytes.
  pastTheEnd[6 + 10] = 0;
  const TBytes whole = payload(ExifSegment(6));
  TBytes farDirectory = payload(ExifSegment(6));
  // The directory offset goes from 8 to 200, past the 26 bytes of TIFF data.
  farDirectory[6 + 4] = 200;
  const struct {
    const char* name;
    TBytes app1;
    int orientation;
  } cases[] = {
      {"little-endian", payload(ExifSegment(6)), 6},
      {"big-endian", payload(ExifSegment(8, true)), 8},
      {"value out of range", payload(ExifSegment(9)), 1},
      {"wrong type", longValue, 1},
      {"entries past the end", pastTheEnd, 1},
      {"directory past the end", farDirectory, 1},
      {"cut short", TBytes(whole.begin(), whole.begin() + 12), 1},
      {"XMP, not EXIF", Text(std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 33)), 1},
  };
  // 1 means the picture is shown as stored, and it is the answer for each unusable payload here.
  for (const auto& c : cases) EXPECT_EQ(ExifOrientation(c.app1), c.orientation) << c.name;
}

TEST(ImageFileTest, TransparentPixelsLieOnWhite) {
  test::TTestImage image = test::TTestImage::Grey(4, 1, 100);
  image.pixels[3] = 0;    // clear
  image.pixels[7] = 128;  // half
  for (const char* extension : {".png", ".tif", ".webp"}) {
    SCOPED_TRACE(extension);
    const ImageFile file = DecodeFile(Encode(image, extension), kLimit);
    EXPECT_EQ(Pixel(file, 0, 0)[0], 255);
    // Half-clear grey is blended with white by its alpha: (100 * 128 + 255 * 127) / 255 = 177,
    // give or take one for rounding.
    EXPECT_NEAR(Pixel(file, 1, 0)[0], (100 * 128 + 255 * 127) / 255, 1);
    EXPECT_EQ(Pixel(file, 2, 0)[0], 100);
    EXPECT_EQ(Pixel(file, 0, 0)[3], 255);
  }
}

// Red and white in a 3 x 2 checkerboard, top row red, white, red.
void ExpectRedWhiteCheckerboard(const TBytes& file) {
  ImageFile image = DecodeFile(file, kLimit);
  ASSERT_EQ(image.width(), 3);
  ASSERT_EQ(image.height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // Red and white differ only in green and blue, so the red channel is 255 throughout.
      const bool red = (x + y) % 2 == 0;
      const uint8_t* p = Pixel(image, x, y);
      EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}),
                (std::array<int, 4>{255, red ? 0 : 255, red ? 0 : 255, 255}))
          << x << "," << y;
    }
}

// A BMP file of a 3 x 2 image: rows as stored (bottom-up unless the height is negative),
// padded here to four bytes; the palette and bit fields as given.
TBytes Bmp(uint32_t headerSize, int32_t height, uint32_t bits, uint32_t compression,
           const TBytes& palette, const std::vector<uint32_t>& masks, std::vector<TBytes> rows) {
  TBytes header(14 + headerSize);
  header[0] = 'B', header[1] = 'M';
  Put32(header, 14, headerSize, false);
  // The 12-byte header has 16-bit sizes and no compression field, so compression and masks are
  // ignored here and the height loses its sign.
  if (headerSize == 12) {
    Put16(header, 18, 3, false);
    Put16(header, 20, std::abs(height), false);
    Put16(header, 22, 1, false);
    Put16(header, 24, bits, false);
  } else {
    Put32(header, 18, 3, false);
    Put32(header, 22, static_cast<uint32_t>(height), false);
    Put16(header, 26, 1, false);
    Put16(header, 28, bits, false);
    Put32(header, 30, compression, false);
    // Headers of 52 bytes and more hold the masks themselves, from byte 14 + 40 = 54.
    for (size_t c = 0; c < masks.size() && headerSize >= 52; ++c)
      Put32(header, 54 + 4 * c, masks[c], false);
  }
  // With the 40-byte header the masks follow it as separate words, ahead of the palette. Three of
  // them move the pixel data from byte 54 to 66.
  if (headerSize == 40) {
    for (const uint32_t mask : masks) {
      header.resize(header.size() + 4);
      Put32(header, header.size() - 4, mask, false);
    }
  }
  header.insert(header.end(), palette.begin(), palette.end());
  // The offset of the pixel data is known only once masks and palette are in, so it must be
  // written here, before the rows are added.
  Put32(header, 10, static_cast<uint32_t>(header.size()), false);
  for (TBytes& row : rows) {
    // Rounds up to a multiple of four with zero bytes: a row of 9 bytes becomes 12, one of 3
    // becomes 4.
    row.resize((row.size() + 3) / 4 * 4);
    header.insert(header.end(), row.begin(), row.end());
  }
  return header;
}

TEST(ImageFileTest, BmpVariants) {
  const TBytes palette4 = {0, 0, 255, 0, 255, 255, 255, 0};  // red, white (BGR0)
  const TBytes palette3 = {0, 0, 255, 255, 255, 255};
  // In bottom-up files the first row given is the lower one, white, red, white; the two with a
  // negative height start with the upper row. In the 1-bit case 0xA0 is 101, so palette entries 1,
  // 0, 1, and 0x40 is 010.
  const struct {
    const char* name;
    TBytes file;
  } cases[] = {
      {"24 bits",
       Bmp(40, 2, 24, 0, {}, {},
           {{255, 255, 255, 0, 0, 255, 255, 255, 255}, {0, 0, 255, 255, 255, 255, 0, 0, 255}})},
      {"8-bit palette", Bmp(40, 2, 8, 0, palette4, {}, {{1, 0, 1}, {0, 1, 0}})},
      {"4-bit palette, top-down", Bmp(40, -2, 4, 0, palette4, {}, {{0x01, 0x00}, {0x10, 0x10}})},
      {"1-bit palette, OS/2 header", Bmp(12, 2, 1, 0, palette3, {}, {{0xA0}, {0x40}})},
      {"16 bits 5-6-5", Bmp(40, 2, 16, 3, {}, {0xF800, 0x07E0, 0x001F},
                            {{0xFF, 0xFF, 0, 0xF8, 0xFF, 0xFF}, {0, 0xF8, 0xFF, 0xFF, 0, 0xF8}})},
      {"32 bits, fields in the header", Bmp(108, -2, 32, 3, {}, {0xFF, 0xFF00, 0xFF0000},
                                            {{255, 0, 0, 0, 255, 255, 255, 0, 255, 0, 0, 0},
                                             {255, 255, 255, 0, 255, 0, 0, 0, 255, 255, 255, 0}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRedWhiteCheckerboard(c.file);
  }
  EXPECT_EQ(Refusal(Bmp(40, 2, 8, 1, palette4, {}, {{1, 0, 1}, {0, 1, 0}})),
            "unsupported BMP file (compression 1)");
  EXPECT_EQ(Refusal(Bmp(40, 2, 2, 0, palette4, {}, {{0}, {0}})),
            "unsupported BMP file (2 bits a pixel)");
  // A palette index past the palette is black, not a read past it.
  const ImageFile outside =
      DecodeFile(Bmp(40, 2, 8, 0, palette4, {}, {{9, 0, 1}, {0, 1, 0}}), kLimit);
  // The first stored row is the bottom one, so index 9 lands at (0, 1). Both palette colours have
  // red at 255, so a 0 can come from neither.
  EXPECT_EQ(Pixel(outside, 0, 1)[0], 0);
}

TEST(ImageFileTest, PnmVariants) {
  auto raw = [](const std::string& header, TBytes samples) {
    TBytes file = Text(header);
    file.insert(file.end(), samples.begin(), samples.end());
    return file;
  };
  // In the bitmap kinds 1 is black, and each raw row starts on a new byte: 0xA0 gives black,
  // white, black. Samples are stretched to 0 to 255, so 15 of 15 becomes 255, and 16-bit samples
  // have the high byte first.
  const struct {
    const char* name;
    TBytes file;
  } cases[] = {
      {"plain PBM, digits run together", Text("P1\n3 2\n101010\n")},
      {"plain PGM", Text("P2 3 2 15 0 15 0 15 0 15")},
      {"plain PPM with comments",
       Text("P3\n# made by hand\n3 2 # size\n255\n255 0 0 255 255 255 255 0 0\n"
            "255 255 255 255 0 0 255 255 255\n")},
      {"raw PBM", raw("P4\n3 2\n", {0xA0, 0x40})},
      {"raw PGM", raw("P5\n3 2\n255\n", {0, 255, 0, 255, 0, 255})},
      {"raw PPM of 16-bit samples",
       raw("P6 3 2 65535\n", {255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255,
                              255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255,
                              255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageFile file = DecodeFile(c.file, kLimit);
    ASSERT_EQ(file.width(), 3);
    ASSERT_EQ(file.height(), 2);
    // Grey files are black where the PPMs are red: green is 0 there and 255 elsewhere.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(Pixel(file, x, y)[1], (x + y) % 2 == 0 ? 0 : 255) << x << "," << y;
  }
  EXPECT_EQ(Refusal(Text("P2 3 2 1 0 1 2 0 1 0")),
            "corrupt PGM/PPM file (sample above the maximum)");
  EXPECT_EQ(Refusal(Text("P5 3 2 0\n")), "corrupt PGM/PPM file (maximum sample 0)");
  // Two samples where 3 x 2 needs six.
  EXPECT_EQ(Refusal(Text("P2 3 2 255 0 1")), "truncated PGM/PPM file");
}

}  // namespace
}  // namespace quillon::image
