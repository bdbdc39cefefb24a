// The further pass that finds QR finder patterns as nested shapes, through the scan manager:
// every symbol of an image once, where it lies, and the readers' own results left as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "scan/ScanManager.h"
#include "support/QrRendering.h"

namespace quillon {
namespace {

using test::TPlacement;
using test::TPointF;
using test::TTestImage;

TScanManager Skipping(const std::string& passes) {
  return TScanManager(TBarcodeFormat::AUTO, nullptr, ParseScanPasses(passes));
}

TPointF CentreOf(const TReadResult& result) {
  TPointF c;
  for (const auto& p : result.ResultPoints()) c = {c.x + p->x(), c.y + p->y()};
  const double n = static_cast<double>(result.ResultPoints().size());
  return {c.x / n, c.y / n};
}

// A symbol turned by degrees about (cx, cy).
TPlacement TurnedAt(int size, double moduleSize, double degrees, double cx, double cy) {
  int canvas = 0;
  TPlacement p = test::RotatedPlacement(size, moduleSize, degrees, &canvas);
  for (TPointF& corner : p.corners) corner = {corner.x - canvas / 2.0 + cx, corner.y - canvas / 2.0 + cy};
  return p;
}

TEST(QRShapePassTest, EverySymbolOnceWhereItLies) {
  const int width = 720, height = 480;
  const double angles[] = {0, 15, 45, 120, 200, 315};
  TTestImage image = TTestImage::Grey(width, height, 235);
  std::vector<std::pair<std::string, TPointF>> drawn;
  for (int k = 0; k < 6; ++k) {
    const std::string text = "symbol " + std::to_string(k) + " of six";
    const TBitMatrix grid = test::EncodeQr(text, 2, 'M');
    const TPointF centre{120.0 + 240 * (k % 3), 120.0 + 240 * (k / 3)};
    const TPlacement p = TurnedAt(grid.width(), 3.0, angles[k], centre.x, centre.y);
    image = test::RenderSymbol(grid, p, width, height, &image);
    drawn.push_back({text, centre});
  }

  TScanManager manager;
  const auto results = manager.ScanAll(image.view());
  std::set<std::string> texts;
  for (const auto& result : results) {
    SCOPED_TRACE(result->Text());
    EXPECT_TRUE(texts.insert(result->Text()).second) << "read twice";
    const auto it = std::find_if(drawn.begin(), drawn.end(),
                                 [&](const auto& d) { return d.first == result->Text(); });
    ASSERT_NE(it, drawn.end());
    const TPointF c = CentreOf(*result);
    // The finder centres' mean lies a few modules toward the top-left corner from the middle.
    EXPECT_LT(std::hypot(c.x - it->second.x, c.y - it->second.y), 20.0);
  }
  EXPECT_EQ(texts.size(), drawn.size());

  const auto first = manager.Scan(image.view());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(),
                          [&](const auto& d) { return d.first == first->Text(); }),
            1);
}

TEST(QRShapePassTest, ReadersResultStandsUnchanged) {
  const TBitMatrix grid = test::EncodeQr("the readers' own path", 3, 'Q');
  TTestImage image = TTestImage::Grey(520, 320, 235);
  int canvas = 0;
  TPlacement upright = test::UprightPlacement(grid.width(), 4.0, 4, &canvas);
  image = test::RenderSymbol(grid, upright, 520, 320, &image);
  // A second symbol that only the shapes reach, turned and squeezed across.
  const TBitMatrix other = test::EncodeQr("only the shapes", 3, 'M');
  TPlacement turned = TurnedAt(other.width(), 2.5, 45, 390, 160);
  for (TPointF& corner : turned.corners) corner.x = 390 + (corner.x - 390) * 2 / 3;
  image = test::RenderSymbol(other, turned, 520, 320, &image);

  const auto readers = Skipping("all").Scan(image.view());
  ASSERT_NE(readers, nullptr);
  ASSERT_EQ(readers->Text(), "the readers' own path");

  TScanManager manager;
  const auto scanned = manager.Scan(image.view());
  const auto all = manager.ScanAll(image.view());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1]->Text(), "only the shapes");
  for (const TReadResult* result : {scanned.get(), all[0].get()}) {
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text(), readers->Text());
    EXPECT_EQ(result->RawBytes(), readers->RawBytes());
    ASSERT_EQ(result->ResultPoints().size(), readers->ResultPoints().size());
    for (size_t k = 0; k < readers->ResultPoints().size(); ++k) {
      EXPECT_EQ(result->ResultPoints()[k]->x(), readers->ResultPoints()[k]->x());
      EXPECT_EQ(result->ResultPoints()[k]->y(), readers->ResultPoints()[k]->y());
    }
    ASSERT_TRUE(result->ResultMetaData() && readers->ResultMetaData());
    EXPECT_EQ(*result->ResultMetaData(), *readers->ResultMetaData());
  }
}

TEST(QRShapePassTest, SkippedByName) {
  const TBitMatrix grid = test::EncodeQr("only the shapes", 3, 'M');
  int canvas = 0;
  TPlacement p = test::RotatedPlacement(grid.width(), 2.5, 45, &canvas);
  for (TPointF& corner : p.corners) corner.x = canvas / 2.0 + (corner.x - canvas / 2.0) * 2 / 3;
  const TTestImage image = test::RenderSymbol(grid, p, canvas, canvas);

  const auto read = TScanManager().Scan(image.view());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Text(), "only the shapes");
  EXPECT_EQ(Skipping("qr-shapes,qr-shapes-half").Scan(image.view()), nullptr);
  EXPECT_TRUE(Skipping("qr-shapes,qr-shapes-half").ScanAll(image.view()).empty());
}

// Modules far wider than the hybrid binarizer's window break up into noise at full size;
// halved, the noise averages out, the window spans them and the turned, squeezed symbol
// reads by its shapes.
TEST(QRShapePassTest, HalvedImageForLargeModules) {
  const TBitMatrix grid = test::EncodeQr("large modules", 1, 'M');
  int canvas = 0;
  TPlacement p = test::RotatedPlacement(grid.width(), 36.0, 45, &canvas);
  for (TPointF& corner : p.corners) corner.x = canvas / 2.0 + (corner.x - canvas / 2.0) * 2 / 3;
  TTestImage image = test::RenderSymbol(grid, p, canvas, canvas);
  // Sensor noise: inside a module it is all the local thresholds see.
  test::AddNoise(image, 30, 7);

  // The quartered image's pass reads it by its shapes too.
  EXPECT_TRUE(Skipping("qr-shapes-half,qr-quarter").ScanAll(image.view()).empty());
  const auto read = TScanManager().ScanAll(image.view());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->Text(), "large modules");
  // The points are the full image's: the finder centres lie well inside it.
  for (const auto& point : read[0]->ResultPoints()) {
    EXPECT_GT(point->x(), canvas * 0.15);
    EXPECT_LT(point->x(), canvas * 0.85);
  }
}

// A symbol in dim light beside a lamp: black and white modules lie 14 greys apart near
// black, under the binarizer's least contrast, so only the dark tones lifted show it.
TEST(QRShapePassTest, DimPhotoBesideALamp) {
  const TBitMatrix grid = test::EncodeQr("in dim light", 3, 'M');
  const int width = 480, height = 360;
  int canvas = 0;
  TPlacement p = test::RotatedPlacement(grid.width(), 4.0, 20, &canvas);
  for (TPointF& corner : p.corners) corner = {corner.x + 40, corner.y + 20};
  TTestImage image = test::RenderSymbol(grid, p, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double lamp = std::hypot(x - 420.0, y - 60.0) < 40 ? 255 : 0;
      image.setGrey(x, y, static_cast<uint8_t>(std::max(lamp, 6 + image.grey(x, y) * 14.0 / 255)));
    }
  test::AddNoise(image, 2, 11);

  EXPECT_TRUE(Skipping("qr-dark").ScanAll(image.view()).empty());
  const auto read = TScanManager().ScanAll(image.view());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->Text(), "in dim light");
}

}  // namespace
}  // namespace quillon
