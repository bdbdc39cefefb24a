#include "qrcode/detector/AlignmentPatternFinder.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillon {
namespace {

class TOpenAlignmentFinder : public TAlignmentPatternFinder {
 public:
  using TAlignmentPatternFinder::TAlignmentPatternFinder;
  using TAlignmentPatternFinder::hasAlignmentProportions;
  using TAlignmentPatternFinder::scanRow;
};

// An alignment pattern of 5 x 5 modules of `module` pixels with its top-left corner at
// (left, top): a black ring, a white ring and a black centre module.
void DrawAlignmentPattern(TBitMatrix& image, int left, int top, int module) {
  image.setRegion(left, top, 5 * module, 5 * module);
  for (int y = top + module; y < top + 4 * module; ++y)
    for (int x = left + module; x < left + 4 * module; ++x) image.flip(x, y);
  image.setRegion(left + 2 * module, top + 2 * module, module, module);
}

TEST(AlignmentPatternFinderTest, RowsFromTheMiddleOutward) {
  std::vector<int> rows;
  for (int n = 0; n < 5; ++n) rows.push_back(TOpenAlignmentFinder::scanRow(100 + (5 >> 1), n));
  EXPECT_EQ(rows, (std::vector<int>{102, 101, 103, 100, 104}));
  rows.clear();
  for (int n = 0; n < 4; ++n) rows.push_back(TOpenAlignmentFinder::scanRow(0 + (4 >> 1), n));
  EXPECT_EQ(rows, (std::vector<int>{2, 1, 3, 0}));
}

TEST(AlignmentPatternFinderTest, ProportionsAgainstTheExpectedModuleSize) {
  const TBitMatrix image(10, 10);
  const TOpenAlignmentFinder finder(image, 0, 0, 10, 10, 4.0f, nullptr);
  EXPECT_TRUE(finder.hasAlignmentProportions({3, 4, 5}));
  EXPECT_TRUE(finder.hasAlignmentProportions({5, 5, 3}));
  EXPECT_FALSE(finder.hasAlignmentProportions({2, 4, 4}));
  EXPECT_FALSE(finder.hasAlignmentProportions({4, 6, 4}));
  EXPECT_FALSE(finder.hasAlignmentProportions({0, 4, 4}));
}

TEST(AlignmentPatternFinderTest, ConfirmedPatternIsTheMeanOfTwoSightings) {
  TBitMatrix image(60, 60);
  DrawAlignmentPattern(image, 20, 20, 4);  // centre (30, 30)
  TAlignmentPatternFinder finder(image, 10, 10, 40, 40, 4.0f, nullptr);
  const TAlignmentPatternPtr found = finder.find();
  ASSERT_TRUE(found);
  EXPECT_NEAR(found->x(), 30, 0.6);
  EXPECT_NEAR(found->y(), 30, 0.6);
  EXPECT_NEAR(found->estimatedModuleSize(), 4, 0.5);
}

TEST(AlignmentPatternFinderTest, SingleSightingsFallBackToTheFirst) {
  TBitMatrix image(120, 60);
  DrawAlignmentPattern(image, 10, 20, 4);  // centre (20, 30)
  DrawAlignmentPattern(image, 70, 20, 4);  // centre (80, 30)
  std::vector<float> told;
  // A window one row high sees each pattern once.
  TAlignmentPatternFinder finder(image, 0, 30, 120, 1, 4.0f,
                                 [&](const TResultPoint& p) { told.push_back(p.x()); });
  const TAlignmentPatternPtr found = finder.find();
  ASSERT_TRUE(found);
  EXPECT_NEAR(found->x(), 20, 0.6);
  EXPECT_EQ(told.size(), 2u);
}

TEST(AlignmentPatternFinderTest, WrongModuleSizeOrEdgeFindsNothing) {
  TBitMatrix image(60, 60);
  DrawAlignmentPattern(image, 20, 20, 4);
  EXPECT_FALSE(TAlignmentPatternFinder(image, 0, 0, 60, 60, 8.0f, nullptr).find());
  EXPECT_FALSE(TAlignmentPatternFinder(image, 0, 0, 60, 0, 4.0f, nullptr).find());

  // Rows 0 to 5 read black, white, black, white, black in runs of 4: the row sighting is
  // good, but the centre column is black up to row 0, so the vertical walk fails.
  TBitMatrix cut(60, 20);
  for (int left : {16, 24, 32}) cut.setRegion(left, 0, 4, 6);
  EXPECT_FALSE(TAlignmentPatternFinder(cut, 0, 0, 60, 3, 4.0f, nullptr).find());
}

}  // namespace
}  // namespace quillon
