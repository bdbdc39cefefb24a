#include "qrcode/detector/FinderPatternFinder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/QrRendering.h"

namespace quillon {
namespace {


// Opens the finder's internal steps to the tests.
class TOpenFinder : public TFinderPatternFinder {
 public:
  using TFinderPatternFinder::TFinderPatternFinder;
  using TFinderPatternFinder::enoughConfirmedCenters;
  using TFinderPatternFinder::hasSkipped;
  using TFinderPatternFinder::pickBestThree;
  using TFinderPatternFinder::rowsToSkip;
  using TFinderPatternFinder::verifyVertical;

  void Add(float x, float y, float size, int count = 1) {
    PossibleCenters.push_back(std::make_shared<TFinderPattern>(x, y, size, count));
  }
};

TEST(FinderPatternFinderTest, ProportionsInFixedPoint) {
  struct Case {
    std::array<int, 5> runs;
    bool expected;
  };
  const Case kCases[] = {
      {{1, 1, 3, 1, 1}, true},
      {{2, 1, 3, 1, 1}, false},  // moduleSize 292, |292 - 512| = 220 is not below 146
      {{0, 1, 3, 1, 1}, false},
      {{1, 1, 3, 1, 0}, false},
      {{1, 1, 2, 1, 1}, false},  // a total of 6
      {{4, 4, 12, 4, 4}, true},
      {{3, 5, 11, 4, 5}, true},
      {{4, 4, 6, 4, 4}, true},   // half a module of tolerance is generous
      {{4, 4, 4, 4, 4}, false},  // centre run too thin
      {{10, 10, 30, 10, 20}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.runs));
    EXPECT_EQ(TFinderPatternFinder::hasFinderProportions(c.runs), c.expected);
  }
}

TEST(FinderPatternFinderTest, InitialRowStep) {
  EXPECT_EQ(TFinderPatternFinder::initialRowStep(227, false), 3);
  EXPECT_EQ(TFinderPatternFinder::initialRowStep(456, false), 6);
  EXPECT_EQ(TFinderPatternFinder::initialRowStep(1080, false), 14);
  EXPECT_EQ(TFinderPatternFinder::initialRowStep(1080, true), 3);
}

TEST(FinderPatternTest, AboutEqualsAndCombineEstimate) {
  const TFinderPattern small(20, 30, 3.5f);
  EXPECT_FALSE(small.aboutEquals(10.0f, 30, 20));  // sizes 10 and 3.5 differ by 6.5
  EXPECT_TRUE(small.aboutEquals(4.0f, 33, 17));
  EXPECT_FALSE(small.aboutEquals(4.0f, 34.5f, 20));

  const TFinderPattern first(10, 20, 4.0f);
  const auto second = first.combineEstimate(22, 13, 5.0f);
  EXPECT_EQ(second->count(), 2);
  EXPECT_FLOAT_EQ(second->estimatedModuleSize(), 4.5f);
  EXPECT_FLOAT_EQ(second->x(), 11.5f);
  EXPECT_FLOAT_EQ(second->y(), 21.0f);
  const auto third = second->combineEstimate(24, 14, 6.0f);
  EXPECT_EQ(third->count(), 3);
  EXPECT_FLOAT_EQ(third->estimatedModuleSize(), 5.0f);
  EXPECT_FLOAT_EQ(third->x(), 37.0f / 3);
  EXPECT_EQ(first.count(), 1);  // the receiver is unchanged
}

TEST(FinderPatternFinderTest, PickBestThree) {
  const TBitMatrix image(10, 10);
  {
    SCOPED_TRACE("fewer than three");
    TOpenFinder finder(image, nullptr);
    finder.Add(1, 1, 4);
    finder.Add(5, 5, 4);
    EXPECT_FALSE(finder.pickBestThree());
  }
  {
    SCOPED_TRACE("exactly three keep their order");
    TOpenFinder finder(image, nullptr);
    finder.Add(1, 1, 4);
    finder.Add(5, 5, 9);
    finder.Add(9, 9, 2);
    const auto best = finder.pickBestThree();
    ASSERT_TRUE(best);
    EXPECT_EQ((*best)[0]->estimatedModuleSize(), 4);
    EXPECT_EQ((*best)[1]->estimatedModuleSize(), 9);
    EXPECT_EQ((*best)[2]->estimatedModuleSize(), 2);
  }
  {
    SCOPED_TRACE("equal sizes sort by count");
    TOpenFinder finder(image, nullptr);
    finder.Add(1, 1, 3, 1);
    finder.Add(2, 2, 3, 4);
    finder.Add(3, 3, 3, 2);
    finder.Add(4, 4, 3, 3);
    const auto best = finder.pickBestThree();
    ASSERT_TRUE(best);
    EXPECT_EQ((*best)[0]->count(), 4);
    EXPECT_EQ((*best)[1]->count(), 3);
    EXPECT_EQ((*best)[2]->count(), 2);
    EXPECT_EQ(finder.PossibleCenters.size(), 4u);  // sorted, not shortened
  }
  {
    SCOPED_TRACE("the outlier is dropped");
    TOpenFinder finder(image, nullptr);
    finder.Add(1, 1, 4);
    finder.Add(2, 2, 8);
    finder.Add(3, 3, 4);
    finder.Add(4, 4, 4);
    const auto best = finder.pickBestThree();
    ASSERT_TRUE(best);
    for (const auto& p : *best) EXPECT_EQ(p->estimatedModuleSize(), 4);
    EXPECT_EQ(finder.PossibleCenters.size(), 3u);
  }
  {
    // Five equal sizes of 25/7 pixels give a variance a rounding error below zero in single
    // precision; the patterns are still usable.
    SCOPED_TRACE("equal sizes with rounding");
    TOpenFinder finder(image, nullptr);
    for (int k = 0; k < 5; ++k) finder.Add(10.0f * k, 5, 25.0f / 7.0f, k + 1);
    const auto best = finder.pickBestThree();
    ASSERT_TRUE(best);
    EXPECT_EQ((*best)[0]->count(), 5);
  }
}

TEST(FinderPatternFinderTest, EnoughConfirmedCentersAveragesOverAllCandidates) {
  const TBitMatrix image(10, 10);
  TOpenFinder finder(image, nullptr);
  finder.Add(1, 1, 4, 2);
  finder.Add(50, 1, 4, 2);
  EXPECT_FALSE(finder.enoughConfirmedCenters());
  finder.Add(1, 50, 4, 3);
  EXPECT_TRUE(finder.enoughConfirmedCenters());
  finder.Add(30, 30, 12, 1);  // average 12 / 4 = 3, deviation 12 > 0.6
  EXPECT_FALSE(finder.enoughConfirmedCenters());
}

TEST(FinderPatternFinderTest, RowsToSkipNeedsTwoConfirmedCenters) {
  const TBitMatrix image(10, 10);
  TOpenFinder finder(image, nullptr);
  finder.Add(10, 10, 4, 2);
  EXPECT_EQ(finder.rowsToSkip(), 0);
  finder.Add(60, 60, 4, 1);
  EXPECT_EQ(finder.rowsToSkip(), 0);
  EXPECT_FALSE(finder.hasSkipped);
  finder.Add(110.5f, 12, 4, 2);
  EXPECT_EQ(finder.rowsToSkip(), 49);  // floor(100.5 - 2) div 2
  EXPECT_TRUE(finder.hasSkipped);
}

TEST(FinderPatternFinderTest, VerticalWalkFailsAtTheTopEdge) {
  // Column 0 reads black 3, white 1, black 1, white 1, black 1 from row 0 down: a pattern
  // whose upper rings are cut off by the image edge.
  TBitMatrix image(1, 12);
  for (int y : {0, 1, 2, 4, 6}) image.SetBit(0, y, true);
  TOpenFinder finder(image, nullptr);
  EXPECT_EQ(finder.verifyVertical(1, 0, 3, 7), -1.0f);

  // The whole pattern, one row further down, is found: centre of the 3-run at rows 3 to 5.
  TBitMatrix whole(1, 12);
  for (int y : {1, 3, 4, 5, 7}) whole.SetBit(0, y, true);
  TOpenFinder wholeFinder(whole, nullptr);
  EXPECT_FLOAT_EQ(wholeFinder.verifyVertical(4, 0, 3, 7), 4.5f);
}

TEST(FinderPatternFinderTest, FindsTheThreePatternsOfARenderedSymbol) {
  const TBitMatrix grid = test::EncodeQr("Quillon finder", 2, 'M');
  for (double moduleSize : {2.0, 3.0, 5.0}) {
    SCOPED_TRACE(moduleSize);
    int canvas = 0;
    const test::TPlacement placement = test::UprightPlacement(grid.width(), moduleSize, 4, &canvas);
    const TBitMatrix image =
        test::Threshold(test::RenderSymbol(grid, placement, canvas, canvas));
    TFinderPatternFinder finder(image, nullptr);
    const auto info = finder.find(nullptr);
    ASSERT_TRUE(info);
    const auto expected = placement.Landmarks(grid.width());
    const TFinderPatternPtr found[3] = {info->bottomLeft(), info->topLeft(), info->topRight()};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(found[k]->x(), expected[k].x, 1.0) << k;
      EXPECT_NEAR(found[k]->y(), expected[k].y, 1.0) << k;
      EXPECT_NEAR(found[k]->estimatedModuleSize(), moduleSize, 0.5) << k;
    }
  }
}

TEST(FinderPatternFinderTest, FindsNothingWithoutPatterns) {
  TBitMatrix blank(100, 100);
  EXPECT_FALSE(TFinderPatternFinder(blank, nullptr).find(nullptr));
  blank.setRegion(0, 0, 100, 100);
  EXPECT_FALSE(TFinderPatternFinder(blank, nullptr).find(nullptr));
}

}  // namespace
}  // namespace quillon
