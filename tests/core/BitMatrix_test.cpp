/*
 * Tests a two-dimensional bit matrix addressed as (x, y): argument checks, regions, bounds, row
 * copies, half turns and comparison. Widths such as 33, 40 and 70 leave the last 32-bit word of a
 * row partly used, where copying and turning are easiest to get wrong. Expected errors are turned
 * into strings, so that they can be compared in tables and loops.
 */
#include "core/BitMatrix.h"

#include <gtest/gtest.h>

#include "core/Exceptions.h"

namespace quillon {
namespace {

// An empty result means nothing was thrown, so a call that is wrongly accepted fails the
// comparison. Exceptions of other types pass through to googletest.
std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const TInvalidArgumentError& e) {
    return e.what();
  }
  return "";
}

TEST(BitMatrixTest, RejectsEmptyDimensions) {
  for (auto size : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, -1}})
    EXPECT_EQ(ErrorOf([&] { TBitMatrix(size.first, size.second); }),
              "Both dimensions must be greater than 0");
  EXPECT_EQ(ErrorOf([] { TBitMatrix(0); }), "Both dimensions must be greater than 0");
}

TEST(BitMatrixTest, SetRegionChecksInOrder) {
  TBitMatrix matrix(4, 4);
  struct Case {
    int left, top, width, height;
    const char* error;
  };
  // The first case breaks the size rule as well, which fixes that the position is checked first.
  // In the last one 1 + 2147483647 does not fit in an int, so a plain sum could not be relied on
  // to refuse it.
  const Case cases[] = {
      {-1, 0, 0, 0, "Left and top must be nonnegative"},
      {0, 0, 0, 1, "Height and width must be at least 1"},
      {3, 0, 2, 1, "The region must fit inside the matrix"},
      {0, 3, 1, 2, "The region must fit inside the matrix"},
      {1, 1, 2147483647, 1, "The region must fit inside the matrix"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf([&] { matrix.setRegion(c.left, c.top, c.width, c.height); }), c.error);

  // The refused calls used this same matrix, so the loop below also shows that they set nothing.
  matrix.setRegion(0, 0, 2, 3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(matrix.GetBit(x, y), x < 2 && y < 3) << x << "," << y;
}

TEST(BitMatrixTest, BitOperationsAndBounds) {
  TBitMatrix matrix(10, 10);
  EXPECT_TRUE(matrix.getEnclosingRectangle().empty());
  EXPECT_TRUE(matrix.getTopLeftOnBit().empty());
  matrix.SetBit(2, 3, true);
  matrix.SetBit(5, 7, true);
  matrix.SetBit(5, 7, false);
  EXPECT_TRUE(matrix.GetBit(5, 7));
  // The last two numbers are distances between the outermost bits, 5 - 2 = 3 and 7 - 3 = 4, so a
  // single bit gives 0 and 0. A matrix with no bits gives an empty list instead.
  EXPECT_EQ(matrix.getEnclosingRectangle(), (std::vector<int>{2, 3, 3, 4}));
  EXPECT_EQ(matrix.getTopLeftOnBit(), (std::vector<int>{2, 3}));
  EXPECT_EQ(matrix.getBottomRightOnBit(), (std::vector<int>{5, 7}));
  matrix.flip(2, 3);
  EXPECT_FALSE(matrix.GetBit(2, 3));
  EXPECT_EQ(matrix.getEnclosingRectangle(), (std::vector<int>{5, 7, 0, 0}));
}

TEST(BitMatrixTest, RowsAreCopiedWordByWord) {
  TBitMatrix matrix(40, 3);
  matrix.SetBit(39, 1, true);
  // With 31 bits this array cannot hold a row of 40, so the returned row has the matrix's width; a
  // longer one keeps its own size.
  TBitArray small(31);
  TBitArray& row = matrix.getRow(1, small);
  EXPECT_EQ(row.Size(), 40);
  EXPECT_TRUE(row.GetBit(39));
  TBitArray big(64);
  big.SetBit(0, true);
  matrix.getRow(0, big);
  EXPECT_EQ(big.Size(), 64);
  EXPECT_FALSE(big.GetBit(0));  // cleared before reuse
  matrix.setRow(2, row);
  EXPECT_TRUE(matrix.GetBit(39, 2));
  EXPECT_FALSE(matrix.GetBit(39, 0));
}

TEST(BitMatrixTest, Rotate180) {
  for (auto [w, h] : {std::pair{3, 3}, std::pair{33, 4}, std::pair{70, 5}}) {
    TBitMatrix matrix(w, h);
    matrix.SetBit(0, 0, true);
    // With an odd height this is the middle row, which turns onto itself: in the 3 x 3 case (1, 1)
    // stays where it is.
    matrix.SetBit(1, h / 2, true);
    matrix.Rotate180();
    TBitMatrix expected(w, h);
    expected.SetBit(w - 1, h - 1, true);
    expected.SetBit(w - 2, h - 1 - h / 2, true);
    EXPECT_TRUE(matrix.Equals(expected)) << w << "x" << h;
  }
}

TEST(BitMatrixTest, CloneEqualsAndHash) {
  TBitMatrix a(33, 2);
  a.SetBit(32, 1, true);
  TBitMatrix b = a.Clone();
  EXPECT_TRUE(a.Equals(b));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  // If the clone shared its bits with the original, this flip would change both and they would
  // still be equal.
  b.flip(0, 0);
  EXPECT_FALSE(a.Equals(b));
  EXPECT_FALSE(a.Equals(TBitMatrix(2, 33)));
}

}  // namespace
}  // namespace quillon
