/*
 * Draws QR symbols into images and checks that scanning them gives back the text, the metadata and
 * the positions of the patterns. Most tests follow one path: encode a grid, render it upright or
 * through a TPlacement, read it with Scan, then compare the result's points with the landmarks of
 * that same placement. A few leave this path to reach one piece alone: a result built from
 * hand-made decoder output, a bitmap without a black matrix, and the command line scanner run as a
 * separate process.
 */
#include "qrcode/QRCodeReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <variant>

#include "core/Binarizer.h"
#include "core/Exceptions.h"
#include "core/RGBLuminanceSource.h"
#include "scan/ScanManager.h"
#include "qrcode/decoder/Version.h"
#include "support/QRSymbols.h"
#include "support/QrRendering.h"

namespace quillon {
namespace {

using test::TPlacement;
using test::TTestImage;

// The sweeps recover the level of job k as kLevels[k % 4], so the length of four is tied to that
// arithmetic.
constexpr char kLevels[] = {'L', 'M', 'Q', 'H'};

// One filling text per version and level, version by version, levels in ordinal order.
std::vector<test::TSymbolJob> EveryVersionAndLevelJobs() {
  // Job k belongs to version k / 4 + 1 and level k % 4: job 37 is version 10, level M. The sweeps
  // depend on this order to name a failing symbol and to check its size and level.
  std::vector<test::TSymbolJob> jobs;
  for (int version = 1; version <= 40; ++version)
    for (char level : kLevels)
      jobs.push_back(
          {"-v " + std::to_string(version) + " -l " + level, test::FillingText(version)});
  return jobs;
}

// Builds a new manager for each image, so nothing carries over from one scan to the next. The
// result is null when no symbol is read.
std::unique_ptr<TReadResult> Scan(const TTestImage& image,
                                  TBarcodeFormat format = TBarcodeFormat::AUTO) {
  TScanManager manager(format);
  return manager.Scan(image.view());
}

// Flattens a metadata value into a string so that the tests can compare it in one line. Missing
// metadata and a missing key both give "", which cannot be told from an empty string value.
std::string Metadata(const TReadResult& result, TResultMetadataType key) {
  if (!result.ResultMetaData()) return "";
  const auto it = result.ResultMetaData()->find(key);
  if (it == result.ResultMetaData()->end()) return "";
  if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
  if (const int* i = std::get_if<int>(&it->second)) return std::to_string(*i);
  // Byte segments are the remaining kind of value expected here; std::get throws for anything
  // else. Only their number is reported, as in "segments:1".
  return "segments:" + std::to_string(std::get<TByteSegments>(it->second).size());
}

// The result's points against the drawn landmarks (bottom-left, top-left, top-right, then the
// alignment pattern), in that order or mirrored.
void ExpectPoints(const TReadResult& result, const TPlacement& placement, int size,
                  double tolerance, bool mirrored = false) {
  auto expected = placement.Landmarks(size);
  // A mirrored symbol keeps its top-left pattern in place and exchanges the other two corners.
  if (mirrored) std::swap(expected[0], expected[2]);
  const TResultPoints& points = result.ResultPoints();
  // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
  ASSERT_GE(points.size(), 3u);
  // A symbol of 21 modules is version 1, which has no alignment pattern. Larger ones may report it
  // as a fourth point, but three points pass here too.
  ASSERT_LE(points.size(), size > 21 ? 4u : 3u);
  for (size_t k = 0; k < points.size(); ++k) {
    // The tolerance is in pixels and applies to x and y separately. Callers mostly pass the module
    // size, which allows an error of one module.
    EXPECT_NEAR(points[k]->x(), expected[k].x, tolerance) << "point " << k;
    EXPECT_NEAR(points[k]->y(), expected[k].y, tolerance) << "point " << k;
  }
}

// Fully filled symbols of every version and level, one text each, at module sizes 2 to 8:
// their data regions hold finder-like structures that the finder search must not take for a
// corner pattern.
TEST(QRCodeReaderTest, EveryVersionAndLevel) {
  const std::vector<test::TSymbolJob> jobs = EveryVersionAndLevelJobs();
  // Encodes the whole batch in one call; grids[k] answers jobs[k], and an empty entry is caught in
  // the loop.
  const auto grids = test::QrencodeSymbols(jobs);
  for (size_t k = 0; k < jobs.size(); ++k) {
    const int version = static_cast<int>(k) / 4 + 1;
    const int l = static_cast<int>(k) % 4;
    SCOPED_TRACE(::testing::Message() << "version " << version << " level " << kLevels[l]);
    ASSERT_TRUE(grids[k]);
    const TBitMatrix& grid = *grids[k];
    // Confirms that the symbol has the requested version and not a larger one: version 1 is 21
    // modules wide, version 40 is 177.
    ASSERT_EQ(grid.width(), 17 + 4 * version);
    // Module sizes 2 to 8 in turn, smaller where the symbol would pass 1000 pixels.
    const int moduleSize =
        std::min(2 + (version * 4 + l) % 7, std::max(2, 1000 / grid.width()));
    // Filled in by the renderer with where the symbol was drawn, which makes it the reference for
    // the points below.
    TPlacement placement;
    const auto result =
        Scan(test::RenderUpright(grid, moduleSize, 4, &placement), TBarcodeFormat::QR_CODE);
    if (!result) {
      // Records the miss and goes on, so one run lists all unread symbols; an ASSERT here would
      // end the sweep at the first.
      ADD_FAILURE() << "not read at module size " << moduleSize;
      continue;
    }
    EXPECT_EQ(result->Text(), jobs[k].data);
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::QR_CODE);
    EXPECT_EQ(Metadata(*result, TResultMetadataType::ERROR_CORRECTION_LEVEL),
              std::string(1, kLevels[l]));
    EXPECT_EQ(Metadata(*result, TResultMetadataType::BYTE_SEGMENTS), "segments:1");
    // Stricter than ExpectPoints: from version 2 on, the alignment pattern must have been found as
    // well.
    EXPECT_EQ(result->ResultPoints().size(), version == 1 ? 3u : 4u);
    ExpectPoints(*result, placement, grid.width(), moduleSize);
  }
}

// A short text whose data region holds a finder-like structure, confirmed before the
// bottom-left pattern is reached at these module sizes.
TEST(QRCodeReaderTest, FinderLikeStructureInTheData) {
  const std::string text = "Hello from Quillon";
  const TBitMatrix grid = test::EncodeQr(text, 1, 'M');
  for (int moduleSize : {2, 3, 4, 5, 6, 8, 10}) {
    SCOPED_TRACE(moduleSize);
    TPlacement placement;
    const auto result = Scan(test::RenderUpright(grid, moduleSize, 4, &placement));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), text);
    // The text alone would not show which patterns were used; the points must lie on the three
    // real corners and not on the look-alike in the data.
    ExpectPoints(*result, placement, grid.width(), moduleSize);
  }
}

// Steps of 30, 15, 40 and 45 degrees give 12, 24, 9 and 8 images, each with its own module size,
// one of them fractional.
TEST(QRCodeReaderTest, TurnedFullCircle) {
  const std::string text = "turned by a few degrees";
  const TBitMatrix grid = test::EncodeQr(text, 3, 'M');
  struct Case {
    double moduleSize;
    int step;
  };
  for (const Case& c : {Case{3, 30}, Case{4, 15}, Case{5.5, 40}, Case{8, 45}}) {
    for (int degrees = 0; degrees < 360; degrees += c.step) {
      SCOPED_TRACE(::testing::Message() << c.moduleSize << " px, " << degrees << " degrees");
      int canvas = 0;
      // The extra 2 degrees keep each turn off the pixel axes: 0 becomes 2 and 90 becomes 92. The
      // trace above names the angle without them. canvas receives the side of a square image that
      // the placement is laid out for.
      const TPlacement placement =
          test::RotatedPlacement(grid.width(), c.moduleSize, degrees + 2, &canvas);
      const auto result = Scan(test::RenderSymbol(grid, placement, canvas, canvas));
      ASSERT_TRUE(result);
      EXPECT_EQ(result->Text(), text);
      ExpectPoints(*result, placement, grid.width(), c.moduleSize);
    }
  }
}

// Every version turned by moderate angles at camera-like module sizes: a turned finder pattern
// reads 1:1:3:1:1 on fewer rows than the first row step, the jump between two confirmed
// patterns can pass over the third, the module size measured across a turned pattern is a
// few percent off (a miscounted dimension on large symbols), and data next to the expected
// alignment pattern can pass for it.
TEST(QRCodeReaderTest, EveryVersionTurned) {
  // One level only, so the job of a version is at index version - 1, unlike the four per version
  // in the other sweeps.
  std::vector<test::TSymbolJob> jobs;
  for (int version = 1; version <= 40; ++version)
    jobs.push_back({"-v " + std::to_string(version) + " -l M", test::FillingText(version)});
  const auto grids = test::QrencodeSymbols(jobs);
  constexpr double kDegrees[] = {10, 30, 45};
  for (int version = 1; version <= 40; ++version) {
    ASSERT_TRUE(grids[version - 1]);
    const TBitMatrix& grid = *grids[version - 1];
    for (int a = 0; a < 3; ++a) {
      // Sizes of 4 to 6 pixels, shifted by the angle's index: version 1 gets 5, 6 and 4 pixels at
      // 10, 30 and 45 degrees, so each version meets all three sizes.
      const double moduleSize = 4 + (version + a) % 3;
      SCOPED_TRACE(::testing::Message() << "version " << version << ", " << kDegrees[a]
                                        << " degrees, " << moduleSize << " px");
      int canvas = 0;
      const TPlacement placement =
          test::RotatedPlacement(grid.width(), moduleSize, kDegrees[a], &canvas);
      const auto result =
          Scan(test::RenderSymbol(grid, placement, canvas, canvas), TBarcodeFormat::QR_CODE);
      if (!result) {
        ADD_FAILURE() << "not read";
        continue;
      }
      EXPECT_EQ(result->Text(), jobs[version - 1].data);
    }
  }
}

// Every version and level once more, mirrored upright and turned (mirrored every other time),
// module sizes 2 to 8 and the angles in turn, through the default scan with its passes.
TEST(QRCodeReaderTest, EveryVersionAndLevelMirroredAndTurned) {
  const std::vector<test::TSymbolJob> jobs = EveryVersionAndLevelJobs();
  const auto grids = test::QrencodeSymbols(jobs);
  constexpr double kDegrees[] = {10, 30, 45, 60, 135, 200, 290};
  for (size_t k = 0; k < jobs.size(); ++k) {
    const int version = static_cast<int>(k) / 4 + 1;
    const int l = static_cast<int>(k) % 4;
    ASSERT_TRUE(grids[k]);
    // Transposing exchanges rows and columns, which mirrors the symbol about the diagonal through
    // its top-left corner.
    const TBitMatrix mirrored = test::Transposed(*grids[k]);
    const int width = grids[k]->width();
    // Another module size than the upright sweep's, smaller where the image would pass
    // 1100 pixels.
    const int upright = std::min(2 + (version * 4 + l + 3) % 7, std::max(2, 1000 / width));
    // Seven angles against four levels: the two counts share no factor, so within seven versions
    // each level meets each angle.
    const double degrees = kDegrees[k % std::size(kDegrees)];
    // Turned images are drawn with antialiasing, the costly part: at most about 550 pixels.
    const double turned = std::min(2 + (version * 4 + l + 5) % 7, std::max(2, 340 / width));
    SCOPED_TRACE(::testing::Message() << "version " << version << " level " << kLevels[l]);
    {
      SCOPED_TRACE(::testing::Message() << "mirrored upright, " << upright << " px");
      const auto result = Scan(test::RenderUpright(mirrored, upright), TBarcodeFormat::QR_CODE);
      if (!result) ADD_FAILURE() << "not read";
      else EXPECT_EQ(result->Text(), jobs[k].data);
    }
    {
      // Alternates along both versions and levels: version 1 is mirrored at L and Q, version 2 at
      // M and H. The mirrored upright image above covers the symbols that are only turned here.
      const bool mirror = (version + l) % 2 == 1;
      SCOPED_TRACE(::testing::Message() << (mirror ? "mirrored, " : "") << degrees
                                        << " degrees, " << turned << " px");
      int canvas = 0;
      const TPlacement placement = test::RotatedPlacement(width, turned, degrees, &canvas);
      const auto result = Scan(test::RenderSymbol(mirror ? mirrored : *grids[k], placement,
                                                  canvas, canvas),
                               TBarcodeFormat::QR_CODE);
      if (!result) ADD_FAILURE() << "not read";
      else EXPECT_EQ(result->Text(), jobs[k].data);
    }
  }
}

// The same short text in symbols of 21, 33 and 57 modules a side, drawn at two pixels a module.
// The point tolerance shrinks with it to 2 pixels.
TEST(QRCodeReaderTest, SmallModulesUpright) {
  const std::string text = "two pixels a module";
  for (int version : {1, 4, 10}) {
    SCOPED_TRACE(version);
    const TBitMatrix grid = test::EncodeQr(text, version, 'Q');
    TPlacement placement;
    const auto result = Scan(test::RenderUpright(grid, 2, 4, &placement));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), text);
    ExpectPoints(*result, placement, grid.width(), 2);
  }
}

TEST(QRCodeReaderTest, InPerspective) {
  const std::string text = "tilted towards the camera";
  const TBitMatrix grid = test::EncodeQr(text, 5, 'Q');
  // Corners run clockwise from the symbol's own top-left one. In the second placement the top edge
  // is 190 pixels long and the bottom edge 270, so the 37 modules of version 5 shrink from about
  // 7.3 pixels to 5.1 across one image.
  const TPlacement kPlacements[] = {
      {{{{80, 60}, {330, 90}, {320, 330}, {70, 300}}}},    // leaning right
      {{{{110, 80}, {300, 80}, {340, 330}, {70, 330}}}},   // top edge further away
      {{{{60, 100}, {340, 40}, {360, 360}, {90, 300}}}},   // turned and tilted
      {{{{300, 60}, {340, 300}, {80, 340}, {60, 90}}}},    // turned a quarter, tilted
  };
  for (const TPlacement& placement : kPlacements) {
    // The first corner's x differs between the four placements, so it is enough to name the
    // failing one.
    SCOPED_TRACE(placement.corners[0].x);
    const auto result = Scan(test::RenderSymbol(grid, placement, 400, 400));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), text);
    ExpectPoints(*result, placement, grid.width(), 4);
  }
}

TEST(QRCodeReaderTest, BlurNoiseAndJpeg) {
  const std::string text = "through a cheap camera";
  const TBitMatrix grid = test::EncodeQr(text, 4, 'M');
  int canvas = 0;
  const TPlacement placement = test::RotatedPlacement(grid.width(), 5, 12, &canvas);
  const TTestImage clean = test::RenderSymbol(grid, placement, canvas, canvas);
  struct Case {
    const char* name;
    int blur;
    int noise;
    int jpegQuality;  // 0: no JPEG
  };
  const Case kCases[] = {
      {"blur", 2, 0, 0},          {"noise", 0, 60, 0},       {"jpeg", 0, 0, 30},
      {"blur and noise", 1, 40, 0}, {"all three", 1, 30, 60},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy; otherwise the damage of one case would add to the next.
    TTestImage image = clean;
    // The order matters: noise added after the blur is not smoothed away, and JPEG then has to
    // compress both. The fixed noise seed repeats the same image on each run.
    if (c.blur > 0) test::Blur(image, c.blur);
    if (c.noise > 0) test::AddNoise(image, c.noise, 11);
    if (c.jpegQuality > 0) image = test::JpegRoundTrip(image, c.jpegQuality);
    const auto result = Scan(image);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), text);
    ExpectPoints(*result, placement, grid.width(), 5);
  }
}

TEST(QRCodeReaderTest, OnClutteredBackgrounds) {
  const std::string text = "among other things";
  const TBitMatrix grid = test::EncodeQr(text, 6, 'M');
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const TTestImage background = test::ClutterBackground(640, 480, seed);
    const double degrees = 25.0 * seed;
    int canvas = 0;
    TPlacement placement = test::RotatedPlacement(grid.width(), 4, degrees, &canvas);
    // Moves the four corners by the same amount, which keeps the symbol's shape and carries its
    // landmarks along for ExpectPoints. The seeds put it 100, 200 and 300 pixels to the right, at
    // 25, 50 and 75 degrees.
    for (auto& corner : placement.corners) {
      corner.x += 100 * seed;
      corner.y += 30;
    }
    // Drawn at the background's size; the canvas side computed for the turned symbol alone is not
    // used here.
    const auto result = Scan(test::RenderSymbol(grid, placement, 640, 480, &background));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), text);
    ExpectPoints(*result, placement, grid.width(), 4);
  }
  // The scene alone holds no symbol.
  EXPECT_FALSE(Scan(test::ClutterBackground(640, 480, 1)));
}

TEST(QRCodeReaderTest, MirroredSymbolsSwapTheOuterPoints) {
  // Version 1 has no alignment pattern, version 2 has one, and version 7 has several and is the
  // first to carry version information, which is mirrored too.
  for (int version : {1, 2, 7}) {
    SCOPED_TRACE(version);
    const std::string text = "read in a mirror";
    const TBitMatrix grid = test::Transposed(test::EncodeQr(text, version, 'M'));
    int canvas = 0;
    const TPlacement placement = test::RotatedPlacement(grid.width(), 4, 30, &canvas);
    const auto result = Scan(test::RenderSymbol(grid, placement, canvas, canvas));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), text);
    // Drawn transposed, the symbol's own bottom-left pattern lies where the upright drawing
    // has its top-right one: the points name the patterns as they lie in the image.
    ExpectPoints(*result, placement, grid.width(), 4, true);
  }
}

TEST(QRCodeReaderTest, MetadataOfTheDecodedSymbol) {
  {
    SCOPED_TRACE("numeric only: no byte segments");
    const auto result = Scan(test::RenderUpright(test::EncodeQr("0123456789", 1, 'H'), 4));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), "0123456789");
    // Digits are encoded in numeric mode, so there is no byte segment and the key is absent, which
    // Metadata reports as "".
    EXPECT_EQ(Metadata(*result, TResultMetadataType::BYTE_SEGMENTS), "");
    EXPECT_EQ(Metadata(*result, TResultMetadataType::ERROR_CORRECTION_LEVEL), "H");
    EXPECT_EQ(Metadata(*result, TResultMetadataType::STRUCTURED_APPEND_SEQUENCE), "");
    EXPECT_FALSE(result->RawBytes().empty());
  }
  {
    SCOPED_TRACE("UTF-8 bytes");
    const std::string text = "Grüße, Quillon";
    // The -8 option makes the encoder use byte mode for the whole text.
    const auto result = Scan(test::RenderUpright(test::EncodeQr(text, 2, 'L', "-8"), 3));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), text);
    const auto& segments =
        std::get<TByteSegments>(result->ResultMetaData()->at(TResultMetadataType::BYTE_SEGMENTS));
    ASSERT_EQ(segments.size(), 1u);
    // The segment holds the bytes as they stand in the symbol. The text has 14 characters but 16
    // bytes, since ü and ß take two each in UTF-8.
    EXPECT_EQ(std::string(segments[0].begin(), segments[0].end()), text);
  }
}

TEST(QRCodeReaderTest, StructuredAppendNumbers) {
  const std::string text = "one message spread over several symbols, each of them small";
  const std::vector<TBitMatrix> parts = test::EncodeStructuredQr(text, 1, 'M');
  ASSERT_GE(parts.size(), 2u);
  int parity = 0;
  // The parity is the XOR of the bytes of the whole message, so each part must carry the same
  // number. Reading them as unsigned char keeps it within 0 to 255.
  for (unsigned char c : text) parity ^= c;
  std::string joined;
  for (size_t k = 0; k < parts.size(); ++k) {
    SCOPED_TRACE(k);
    const auto result = Scan(test::RenderUpright(parts[k], 4));
    ASSERT_TRUE(result);
    joined += result->Text();
    // The sequence byte holds the symbol's index and the index of the last symbol.
    const int sequence = static_cast<int>(k << 4 | (parts.size() - 1));
    // The second of four symbols, for example, has 1 << 4 | 3 = 19, compared here as the decimal
    // string "19".
    EXPECT_EQ(Metadata(*result, TResultMetadataType::STRUCTURED_APPEND_SEQUENCE),
              std::to_string(sequence));
    EXPECT_EQ(Metadata(*result, TResultMetadataType::STRUCTURED_APPEND_PARITY),
              std::to_string(parity));
  }
  // Appending in index order must give back the message without gaps or repeats at the joints.
  EXPECT_EQ(joined, text);
}

// The result of decoder results made by hand: the sequence byte holds the index in its high
// nibble and the count less one in its low one.
TEST(QRCodeReaderTest, StructuredAppendNeedsBothNumbers) {
  struct Case {
    int sequence;
    int parity;
    bool written;
    int index, count;
  };
  // -1 stands for an absent number, while 0 is a real value: sequence 0 means index 0 of 1 symbol.
  // 0x21 splits into index 2 and count 1 + 1 = 2. The last case has the same sequence, 33, but no
  // parity, so neither number is written.
  for (const Case& c : {Case{-1, -1, false, -1, -1}, Case{0, 0, true, 0, 1},
                        Case{0x21, 7, true, 2, 2}, Case{33, -1, false, -1, -1}}) {
    SCOPED_TRACE(::testing::Message() << c.sequence << " " << c.parity);
    const TDecoderResult decoded(TByteArray{1}, "x", {}, "M", c.sequence, c.parity);
    // Passes no points, which is why the position checked at the end is empty.
    const auto result = TQRCodeReader::resultOf(decoded, {});
    EXPECT_EQ(Metadata(*result, TResultMetadataType::STRUCTURED_APPEND_SEQUENCE),
              c.written ? std::to_string(c.sequence) : "");
    EXPECT_EQ(Metadata(*result, TResultMetadataType::STRUCTURED_APPEND_PARITY),
              c.written ? std::to_string(c.parity) : "");
    // The parity serves as the id of the set, as a decimal string; without both numbers the fields
    // stay at -1, -1 and "".
    EXPECT_EQ(result->StructuredAppend(),
              (TStructuredAppend{c.index, c.count, c.written ? std::to_string(c.parity) : ""}));
    EXPECT_EQ(Metadata(*result, TResultMetadataType::BYTE_SEGMENTS), "");
    EXPECT_EQ(Metadata(*result, TResultMetadataType::ERROR_CORRECTION_LEVEL), "M");
    EXPECT_EQ(result->ECLevel(), "M");
    EXPECT_EQ(result->SymbologyIdentifier(), "]Q1");
    EXPECT_TRUE(result->Position().empty());
  }
}

TEST(QRCodeReaderTest, PureBarcodeHintIsNotSupported) {
  THintDictionary hints;
  hints.Add(TDecodeHintType::PURE_BARCODE);
  // The manager gets a pointer to the hints, which are declared before it and so outlive it.
  TScanManager manager(TBarcodeFormat::QR_CODE, &hints);
  const TTestImage image = test::RenderUpright(test::EncodeQr("pure", 1, 'M'), 4);
  // Written out instead of EXPECT_THROW because the message is checked too. An exception of
  // another type leaves the test body and gtest reports it as a failure.
  try {
    manager.Scan(image.view());
    FAIL() << "no error";
  } catch (const TNotImplementedError& e) {
    EXPECT_STREQ(e.what(), "not supported");
  }
}

// A binarizer that has no black matrix to give.
class TNoMatrixBinarizer : public TBinarizer {
 public:
  using TBinarizer::TBinarizer;
  TBitArray* GetBlackRow(int, TBitArray&) override { return nullptr; }
  std::unique_ptr<TBitMatrix> BlackMatrix() override { return nullptr; }
  std::unique_ptr<TBinarizer> createBinarizer(
      std::shared_ptr<const TLuminanceSource> source) const override {
    // Hands back the same kind, so a binarizer made from this one for another source has no matrix
    // either.
    return std::make_unique<TNoMatrixBinarizer>(std::move(source));
  }
};

TEST(QRCodeReaderTest, NoBlackMatrixGivesNoResult) {
  const TTestImage image = test::RenderUpright(test::EncodeQr("matrix", 1, 'M'), 4);
  // Goes to the reader directly, since Scan takes an image and leaves no place for a binarizer.
  // The image holds a proper symbol, so the empty result comes from the missing matrix.
  TBinaryBitmap bitmap(std::make_shared<TNoMatrixBinarizer>(
      std::make_shared<TRGBLuminanceSource>(image.view(), image.width, image.height)));
  EXPECT_FALSE(TQRCodeReader().Decode(bitmap));
}

TEST(QRCodeReaderTest, CommandLineScannerReadsAQrFile) {
  test::TTempDir dir;
  const std::string path = (dir / "symbol.png").string();
  // Needs the qrencode program on the machine. The level is set to Q so that the output can be
  // checked for it below.
  ASSERT_EQ(test::RunCommand("qrencode -s 4 -l Q -o " + test::ShellQuote(path) +
                             " 'quillon-scan reads this'"),
            0);
  std::string out;
  // QUILLON_SCAN_BINARY must be defined by the build as the path of the scanner. Its output is
  // collected in out.
  ASSERT_EQ(test::RunCommand(std::string(QUILLON_SCAN_BINARY) + " --json " +
                                 test::ShellQuote(path),
                             &out),
            0);
  // Searches for fragments instead of parsing the JSON, so the order of the fields does not
  // matter. The quotes around the text make sure it is the whole value, and the ec_level check
  // expects no space after the colon.
  EXPECT_NE(out.find("\"quillon-scan reads this\""), std::string::npos) << out;
  EXPECT_NE(out.find("QR_CODE"), std::string::npos) << out;
  EXPECT_NE(out.find("\"ec_level\":\"Q\""), std::string::npos) << out;
}

}  // namespace
}  // namespace quillon
