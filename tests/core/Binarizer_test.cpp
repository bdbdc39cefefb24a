#include <gtest/gtest.h>

#include <random>

#include "core/BinaryBitmap.h"
#include "core/Exceptions.h"
#include "core/HybridBinarizer.h"
#include "core/RGBLuminanceSource.h"

namespace quillon {
namespace {

std::shared_ptr<TRGBLuminanceSource> Source(int w, int h, TLuminances values) {
  return std::make_shared<TRGBLuminanceSource>(
      std::make_shared<TLuminances>(std::move(values)), w, h);
}

std::shared_ptr<TRGBLuminanceSource> Uniform(int w, int h, uint8_t v) {
  return Source(w, h, TLuminances(static_cast<size_t>(w) * h, v));
}

TEST(BinarizerTest, NullArgumentsAreRefused) {
  try {
    THybridBinarizer binarizer(nullptr);
    FAIL();
  } catch (const TInvalidArgumentError& e) {
    EXPECT_STREQ(e.what(), "Source must be non-null.");
  }
  try {
    TBinaryBitmap bitmap(nullptr);
    FAIL();
  } catch (const TInvalidArgumentError& e) {
    EXPECT_STREQ(e.what(), "Binarizer must be non-null.");
  }
}

TEST(BinarizerTest, BlackPointOfUniformHistograms) {
  struct Case {
    int value;
    int blackPoint;  // -1: too little dynamic range
  };
  for (const Case& c : {Case{0, -1}, Case{23, -1}, Case{24, 16}, Case{255, 168}}) {
    std::array<int, 32> buckets{};
    buckets[c.value >> 3] = 100;
    EXPECT_EQ(TGlobalHistogramBinarizer::estimateBlackPoint(buckets), c.blackPoint) << c.value;
  }
}

TEST(BinarizerTest, RowsFromTheHistogram) {
  TGlobalHistogramBinarizer binarizer(Uniform(10, 1, 255));
  TBitArray row;
  ASSERT_NE(binarizer.GetBlackRow(0, row), nullptr);
  EXPECT_EQ(row.getNextSet(0), 10);  // uniform white stays white
  EXPECT_EQ(TGlobalHistogramBinarizer(Uniform(10, 1, 20)).GetBlackRow(0, row), nullptr);

  // Bars of 3 pixels: black 20, white 230; the ends are never black.
  TLuminances bars;
  for (int i = 0; i < 30; ++i) bars.push_back((i / 3) % 2 == 0 ? 20 : 230);
  TGlobalHistogramBinarizer barBinarizer(Source(30, 1, bars));
  TBitArray reused(64);
  TBitArray* filled = barBinarizer.GetBlackRow(0, reused);
  ASSERT_EQ(filled, &reused);
  for (int x = 1; x < 29; ++x) EXPECT_EQ(reused.GetBit(x), bars[x] == 20) << x;
  EXPECT_FALSE(reused.GetBit(0));

  TGlobalHistogramBinarizer narrow(Source(2, 1, {0, 255}));
  TBitArray narrowRow;
  ASSERT_NE(narrow.GetBlackRow(0, narrowRow), nullptr);
  EXPECT_EQ(narrowRow.getNextSet(0), 2);
}

TEST(BinarizerTest, HybridNeedsFortyPixelsEachWay) {
  EXPECT_EQ(THybridBinarizer(Uniform(39, 100, 128)).BlackMatrix(), nullptr);
  EXPECT_EQ(THybridBinarizer(Uniform(100, 39, 128)).BlackMatrix(), nullptr);
  EXPECT_NE(THybridBinarizer(Uniform(40, 40, 128)).BlackMatrix(), nullptr);
}

TEST(BinarizerTest, HybridThresholdsLocally) {
  // Left half dark (30), right half light (220), with a black square on the light side
  // and a lighter square on the dark side: each is judged against its neighbourhood.
  const int w = 96, h = 64;
  TLuminances values(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) values[y * w + x] = x < w / 2 ? 30 : 220;
  for (int y = 20; y < 36; ++y)
    for (int x = 64; x < 80; ++x) values[y * w + x] = 10;
  auto matrix = THybridBinarizer(Source(w, h, values)).BlackMatrix();
  ASSERT_NE(matrix, nullptr);
  EXPECT_TRUE(matrix->GetBit(70, 25));
  EXPECT_FALSE(matrix->GetBit(90, 5));
  EXPECT_FALSE(matrix->GetBit(60, 50));
}

TEST(BinarizerTest, LastBlockOverlapsItsNeighbour) {
  // 41 wide: six block columns, the last starting at x = 33. A dark pixel column at 40
  // can only be judged by that last block.
  const int w = 41, h = 40;
  TLuminances values(w * h, 200);
  for (int y = 0; y < h; ++y) values[y * w + 40] = 0;
  auto matrix = THybridBinarizer(Source(w, h, values)).BlackMatrix();
  ASSERT_NE(matrix, nullptr);
  EXPECT_TRUE(matrix->GetBit(40, 10));
  EXPECT_FALSE(matrix->GetBit(20, 10));
}

TEST(BinaryBitmapTest, CachesTheMatrixAndTurnsWithItsOwnSource) {
  TLuminances values(60 * 40, 255);
  values[0] = 0;  // top left corner dark
  TBinaryBitmap bitmap(std::make_shared<THybridBinarizer>(Source(60, 40, values)));
  const TBitMatrix* first = bitmap.BlackMatrix();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(bitmap.BlackMatrix(), first);
  EXPECT_TRUE(bitmap.RotateSupported());
  auto turned = bitmap.rotateCounterClockwise();
  ASSERT_EQ(turned->Width(), 40);
  ASSERT_EQ(turned->Height(), 60);
  const TBitMatrix* turnedMatrix = turned->BlackMatrix();
  ASSERT_NE(turnedMatrix, nullptr);
  EXPECT_TRUE(turnedMatrix->GetBit(0, 59));  // upright (0, 0) lands bottom left

  TBinaryBitmap small(std::make_shared<THybridBinarizer>(Uniform(39, 100, 9)));
  EXPECT_EQ(small.BlackMatrix(), nullptr);
  EXPECT_EQ(small.BlackMatrix(), nullptr);
}

// The hybrid matrix made in bands of block rows on several threads is the one made on one:
// flat blocks take their black points from the blocks above them across the bands' edges
// (flat patches many blocks tall below dark ones), and the last block row, which overlaps the
// one above when the height is no multiple of the block, is thresholded once for both.
TEST(BinarizerTest, HybridMatrixInBandsIsTheSame) {
  for (const auto& [w, h] : {std::pair{333, 997}, {256, 1024}, {64, 130}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    TLuminances values(static_cast<size_t>(w) * h);
    std::mt19937 random(static_cast<unsigned>(w + h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Noisy dark blocks over the first tenth of every 200 rows, flat paper below them.
        const bool busy = y % 200 < 20 || (x / 40 + y / 40) % 7 == 0;
        values[static_cast<size_t>(y) * w + x] =
            static_cast<uint8_t>(busy ? random() % 256 : 90 + (x + y) % 7);
      }
    const auto source = Source(w, h, values);
    THybridBinarizer one(source);
    const auto expected = one.BlackMatrix();
    ASSERT_TRUE(expected);
    for (const int threads : {2, 3, 8}) {
      THybridBinarizer banded(source);
      banded.setThreads(threads);
      const auto matrix = banded.BlackMatrix();
      ASSERT_TRUE(matrix);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(matrix->GetBit(x, y), expected->GetBit(x, y)) << threads << ": " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace quillon
