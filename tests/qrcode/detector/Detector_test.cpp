#include "qrcode/detector/Detector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/QRSymbols.h"
#include "support/QrRendering.h"

namespace quillon {
namespace {

class TOpenDetector : public TDetector {
 public:
  using TDetector::buildDetectorResult;
  using TDetector::estimateDimension;
  using TDetector::runLengthAlong;
  using TDetector::runLengthBothWays;
  using TDetector::searchAlignmentNear;
  using TDetector::TDetector;
};

// A detector whose module size is given, to test what follows from it.
class TFixedSizeDetector : public TOpenDetector {
 public:
  TFixedSizeDetector(const TBitMatrix& image, float size) : TOpenDetector(image), size_(size) {}

 protected:
  float estimateModuleSize(const TFinderPattern&, const TFinderPattern&,
                           const TFinderPattern&) override {
    return size_;
  }

 private:
  float size_;
};

TEST(DetectorTest, DimensionFromCentreDistances) {
  struct Case {
    float across;  // top-left to top-right, pixels
    float down;    // top-left to bottom-left
    float moduleSize;
    int dimension;
  };
  const Case kCases[] = {
      {100, 100, 4.0f, 33},  // 25 + 25, halved, + 7 = 32, which is 0 mod 4
      {14, 14, 1, 21},   {15, 15, 1, 21},   {16, 16, 1, 23},
      {17, 17, 1, 25},   {24.5f, 24.5f, 1, 31},  // 24.5 rounds to 24: 24 + 7 = 31
      {25.5f, 25.5f, 1, 33},                       // 25.5 rounds to 26: 33
      {24.5f, 25.5f, 1, 32 + 1},                   // 24 + 26 = 50: 25 + 7 = 32 -> 33
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.across << " " << c.down << " " << c.moduleSize);
    const TResultPoint topLeft(10, 10), topRight(10 + c.across, 10), bottomLeft(10, 10 + c.down);
    EXPECT_EQ(TOpenDetector::estimateDimension(topLeft, topRight, bottomLeft, c.moduleSize),
              c.dimension);
  }
}

TEST(DetectorTest, ModuleSizeBelowOnePixelIsRejected) {
  // A version 1 grid of one pixel per module: centres 14 modules apart.
  const TBitMatrix grid = test::EncodeQr("1", 1, 'L');
  TBitMatrix image(grid.width(), grid.width());
  for (int y = 0; y < grid.width(); ++y)
    for (int x = 0; x < grid.width(); ++x) image.SetBit(x, y, grid.GetBit(x, y));
  const TFinderPatternPtr patterns[3] = {std::make_shared<TFinderPattern>(3.5f, 17.5f, 1.0f),
                                         std::make_shared<TFinderPattern>(3.5f, 3.5f, 1.0f),
                                         std::make_shared<TFinderPattern>(17.5f, 3.5f, 1.0f)};
  const TFinderPatternInfo info(patterns);
  EXPECT_FALSE(TFixedSizeDetector(image, 0.9f).buildDetectorResult(info));
  EXPECT_FALSE(TFixedSizeDetector(image, NAN).buildDetectorResult(info));
  const auto result = TFixedSizeDetector(image, 1.0f).buildDetectorResult(info);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->bits().width(), 21);
  for (int y = 0; y < grid.width(); ++y)
    for (int x = 0; x < grid.width(); ++x) ASSERT_EQ(result->bits().GetBit(x, y), grid.GetBit(x, y));
}

TEST(DetectorTest, RunWalks) {
  // Rows 10 to 14 black, 15 to 19 white, 20 to 24 black, the rest white.
  TBitMatrix image(50, 50);
  image.setRegion(0, 10, 50, 5);
  image.setRegion(0, 20, 50, 5);
  TOpenDetector detector(image);
  // Steep: the walk steps the row by +1 and the column by -1 and leaves the third run at row
  // 25, near column 7.
  EXPECT_NEAR(detector.runLengthAlong(10, 10, 4, 40), std::hypot(15.0, 3.0), 0.6);
  // Ending inside the third run: the distance to one pixel past the end.
  EXPECT_FLOAT_EQ(detector.runLengthAlong(10, 10, 10, 22), 13.0f);
  // A walk that never sees the second black run fails.
  EXPECT_TRUE(std::isnan(detector.runLengthAlong(10, 10, 10, 17)));
  // From row 12 toward row 40 the walk measures 13; the way back up to row 0 never meets a
  // second black run, so the sum fails.
  EXPECT_TRUE(std::isnan(detector.runLengthBothWays(10, 12, 10, 40)));
}

TEST(DetectorTest, ReflectedWalkKeepsItsDirectionAtTheBorder) {
  // Horizontal stripes: black rows 45-46, 48-52 and 55-57.
  TBitMatrix image(60, 60);
  image.setRegion(0, 45, 60, 2);
  image.setRegion(0, 48, 60, 5);
  image.setRegion(0, 55, 60, 3);
  TOpenDetector detector(image);
  // From (5, 50) toward (40, 85) the walk leaves the third run at (13, 58), 8 sqrt 2 away.
  // The reflection (-30, 15) lies outside; pulled back along the same diagonal to column 0
  // it is (0, 45), and that walk ends inside the black rows 45-46: sqrt(6^2 + 5^2) to the
  // pixel past its end. (Clipped to the row of the start instead, the way back would run
  // through black alone and fail.)
  EXPECT_NEAR(detector.runLengthBothWays(5, 50, 40, 85), 8 * std::sqrt(2.0) + std::hypot(6, 5) - 1,
              1e-4);
  // Vertical stripes, toward (40, 52): the reflection (-30, 48) is pulled back to (0, 49).
  TBitMatrix columns(60, 60);
  columns.setRegion(0, 0, 2, 60);
  columns.setRegion(4, 0, 6, 60);
  columns.setRegion(15, 0, 5, 60);
  TOpenDetector across(columns);
  EXPECT_NEAR(across.runLengthBothWays(5, 50, 40, 52), std::hypot(15, 1) + std::hypot(6, 1) - 1,
              1e-4);
}

TEST(DetectorTest, AlignmentSearchWidensItsWindow) {
  // An alignment pattern of 4-pixel modules centred at (100, 100).
  TBitMatrix image(200, 200);
  image.setRegion(90, 90, 20, 20);
  for (int y = 94; y < 106; ++y)
    for (int x = 94; x < 106; ++x) image.flip(x, y);
  image.setRegion(98, 98, 4, 4);
  TOpenDetector detector(image);
  // 24 pixels (6 modules) off: outside a window of 4 modules, inside one of 8.
  EXPECT_FALSE(detector.searchAlignmentNear(76, 100, 4.0f, 4));
  const TAlignmentPatternPtr found = detector.searchAlignmentNear(76, 100, 4.0f, 8);
  ASSERT_TRUE(found);
  EXPECT_NEAR(found->x(), 100, 0.6);
  EXPECT_NEAR(found->y(), 100, 0.6);
  // At the image edge the window is too narrow to hold a pattern.
  EXPECT_FALSE(detector.searchAlignmentNear(199 + 16, 100, 4.0f, 4));
}

// A module size a few percent off miscounts a large symbol by a version or two; the symbol's
// version information, read beside the top-right and bottom-left patterns (transposed in a
// mirror image), gives the dimension back.
TEST(DetectorTest, VersionInformationCorrectsTheDimension) {
  const TBitMatrix upright = test::EncodeQr("version twenty", 20, 'M');
  ASSERT_EQ(upright.width(), 97);
  for (bool mirrored : {false, true}) {
    const TBitMatrix grid = mirrored ? test::Transposed(upright) : upright;
    test::TPlacement placement;
    const TBitMatrix image = test::Threshold(test::RenderUpright(grid, 4, 4, &placement));
    const auto centres = placement.Landmarks(grid.width());
    TFinderPatternPtr patterns[3];
    for (int k = 0; k < 3; ++k)
      patterns[k] = std::make_shared<TFinderPattern>(static_cast<float>(centres[k].x),
                                                     static_cast<float>(centres[k].y), 4.0f);
    const TFinderPatternInfo info(patterns);
    // 3.88 and 4.12 pixels give dimensions 101 and 93; 5 gives 79, too far off to correct.
    for (float size : {3.88f, 4.0f, 4.12f}) {
      SCOPED_TRACE(::testing::Message() << "mirrored " << mirrored << ", size " << size);
      const auto result = TFixedSizeDetector(image, size).buildDetectorResult(info);
      ASSERT_TRUE(result);
      ASSERT_EQ(result->bits().width(), 97);
      for (int y = 0; y < 97; ++y)
        for (int x = 0; x < 97; ++x) ASSERT_EQ(result->bits().GetBit(x, y), grid.GetBit(x, y));
    }
    const auto far = TFixedSizeDetector(image, 5.0f).buildDetectorResult(info);
    EXPECT_TRUE(!far || far->bits().width() != 97);
  }
}

TEST(DetectorTest, PointsOfRenderedSymbols) {
  for (int version : {1, 2, 7}) {
    SCOPED_TRACE(version);
    const TBitMatrix grid = test::EncodeQr("QR det", version, 'Q');
    int canvas = 0;
    const test::TPlacement placement = test::RotatedPlacement(grid.width(), 4, 20, &canvas);
    const TBitMatrix image =
        test::Threshold(test::RenderSymbol(grid, placement, canvas, canvas));
    const auto result = TDetector(image).detect();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bits().width(), grid.width());
    const auto expected = placement.Landmarks(grid.width());
    ASSERT_EQ(result->points().size(), version == 1 ? 3u : 4u);
    for (size_t k = 0; k < result->points().size(); ++k) {
      EXPECT_NEAR(result->points()[k]->x(), expected[k].x, 2.0) << k;
      EXPECT_NEAR(result->points()[k]->y(), expected[k].y, 2.0) << k;
    }
  }
}

TEST(DetectorTest, ResultPointCallbackFromTheHints) {
  const TBitMatrix grid = test::EncodeQr("callback", 2, 'M');
  const TBitMatrix image = test::Threshold(test::RenderUpright(grid, 4));
  int told = 0;
  THintDictionary hints;
  hints.Add(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
            TResultPointCallback([&](const TResultPoint&) { ++told; }));
  ASSERT_TRUE(TDetector(image).detect(&hints));
  EXPECT_EQ(told, 1);  // the alignment pattern's first sighting
  told = 0;
  ASSERT_TRUE(TDetector(image).detect(nullptr));
  EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace quillon
