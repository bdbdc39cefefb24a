/*
 * Checks the search for the three finder patterns of a symbol, from the proportion test on five
 * runs up to complete searches of rendered images. The steps in between work on candidates placed
 * by hand: a test fills the finder's list, then calls the picking, stopping or row-skipping step,
 * so the expected results follow from that list and not from the blank 10 x 10 image. The triangle
 * cases set the limits of a plausible layout, which the later picking and stopping cases rely on.
 * Each scenario builds its own finder, because candidates and flags stay in it between calls.
 */
#include "qrcode/detector/FinderPatternFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  using TFinderPatternFinder::triangleMisfit;
  using TFinderPatternFinder::verifyVertical;

  // Puts a candidate straight into the finder's list, in call order, without a scan. The position
  // may lie outside the image. The count stands for the number of sightings, and the default of 1
  // makes an unconfirmed candidate.
  void Add(float x, float y, float size, int count = 1) {
    PossibleCenters.push_back(std::make_shared<TFinderPattern>(x, y, size, count));
  }
};

TEST(FinderPatternFinderTest, ProportionsInFixedPoint) {
  struct Case {
    std::array<int, 5> runs;
    bool expected;
  };
  // The figures in the second case are 256ths of a pixel: 8 * 256 / 7 = 292 for the module, 2 *
  // 256 = 512 for the run, and half a module is 146. The centre run is judged against three
  // modules. Runs of 4, 4, 6, 4, 4 give a module of 22 / 7 = 3.14 and an ideal centre of 9.43, so
  // 6 is 3.43 short, less than one and a half modules (4.71). With five runs of 4 the ideal is
  // 8.57, and 4 is 4.57 short, more than 4.29.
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
  // The first three values agree with the height divided by 76, rounded down, but not less than 3:
  // 227 / 76 = 2.98 is raised to 3, 456 / 76 = 6 and 1080 / 76 = 14.2 gives 14. With the second
  // argument true, the tall image is scanned at the finest of these steps too.
  EXPECT_EQ(TFinderPatternFinder::initialRowStep(227, false), 3);
  EXPECT_EQ(TFinderPatternFinder::initialRowStep(456, false), 6);
  EXPECT_EQ(TFinderPatternFinder::initialRowStep(1080, false), 14);
  EXPECT_EQ(TFinderPatternFinder::initialRowStep(1080, true), 3);
}

TEST(FinderPatternTest, AboutEqualsAndCombineEstimate) {
  const TFinderPattern small(20, 30, 3.5f);
  // The arguments are size, row, column, while the constructor takes x before y. The position
  // matches exactly here, so size alone decides.
  EXPECT_FALSE(small.aboutEquals(10.0f, 30, 20));  // sizes 10 and 3.5 differ by 6.5
  // Both offsets are 3 pixels, within the 4 of the size passed in; the next call is 4.5 rows off
  // and fails.
  EXPECT_TRUE(small.aboutEquals(4.0f, 33, 17));
  EXPECT_FALSE(small.aboutEquals(4.0f, 34.5f, 20));

  const TFinderPattern first(10, 20, 4.0f);
  // Row 22 and column 13 merge with (10, 20), so x becomes (10 + 13) / 2 = 11.5 and y becomes (20
  // + 22) / 2 = 21.
  const auto second = first.combineEstimate(22, 13, 5.0f);
  EXPECT_EQ(second->count(), 2);
  EXPECT_FLOAT_EQ(second->estimatedModuleSize(), 4.5f);
  EXPECT_FLOAT_EQ(second->x(), 11.5f);
  EXPECT_FLOAT_EQ(second->y(), 21.0f);
  const auto third = second->combineEstimate(24, 14, 6.0f);
  EXPECT_EQ(third->count(), 3);
  EXPECT_FLOAT_EQ(third->estimatedModuleSize(), 5.0f);
  // Earlier sightings keep their weight: (2 * 11.5 + 14) / 3 = 37 / 3, the plain mean of 10, 13
  // and 14. Averaging just the last two values would give 12.75.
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
    // With no choice to make, neither the unequal sizes nor the collinear positions rule anything
    // out.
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
    // The four positions lie on one diagonal, so no triple forms a triangle and the counts decide.
    // The candidate seen once is left out.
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
    // The mean size is 5 and the standard deviation is the root of 3, about 1.73. Size 8 lies 3
    // from the mean and goes; the sizes of 4 lie 1 from it and stay. The outlier is removed from
    // the finder's own list, as the last check shows.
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

// Three finder centres around a corner at (300, 300): the first leg turned by degrees, the
// second a further cornerDegrees on and scaled by secondLeg; legs of `modules` modules of
// moduleSize pixels. Each size is what a row crossing a pattern turned that far measures.
std::array<TFinderPattern, 3> Corner(double degrees, double cornerDegrees, double secondLeg,
                                     double modules, double moduleSize) {
  constexpr double kRadians = 3.14159265358979 / 180;
  const double a = degrees * kRadians, b = (degrees + cornerDegrees) * kRadians;
  const double leg = modules * moduleSize;
  // A row crosses a turned square along a slanted line and measures it too wide: at 30 degrees, 4
  // pixels become 4 / 0.866 = 4.62. The larger of cosine and sine picks the pair of sides that the
  // row crosses, so the factor never exceeds the root of 2, reached at 45 degrees.
  const float size = static_cast<float>(
      moduleSize / std::max(std::fabs(std::cos(a)), std::fabs(std::sin(a))));
  return {TFinderPattern(300, 300, size),
          TFinderPattern(static_cast<float>(300 + leg * std::cos(a)),
                         static_cast<float>(300 + leg * std::sin(a)), size),
          TFinderPattern(static_cast<float>(300 + secondLeg * leg * std::cos(b)),
                         static_cast<float>(300 + secondLeg * leg * std::sin(b)), size)};
}

TEST(FinderPatternFinderTest, PlausibleFinderTriangles) {
  struct Case {
    const char* name;
    std::array<TFinderPattern, 3> patterns;
    bool plausible;
  };
  // The cases fence in each tolerance from both sides. Corners of 82 and 96 degrees pass, 65 and
  // 120 fail; a leg ratio of 0.94 passes, 0.8 fails; sizes from 4 to 5 pass together, 4 with 8
  // fails. A changed limit has to stay between these pairs.
  const Case kCases[] = {
      {"upright", Corner(0, 90, 1, 25, 4), true},
      {"turned", Corner(30, 90, 1, 25, 4), true},
      {"turned a half quarter", Corner(45, 90, 1, 18, 3), true},
      {"upside down, mirrored", Corner(200, -90, 1, 40, 5), true},
      {"version 1 at 2 pixels", Corner(10, 90, 1, 14, 2), true},
      {"slanted", Corner(15, 82, 0.96, 30, 4), true},
      {"foreshortened", Corner(-5, 96, 0.94, 30, 4), true},
      {"sizes a little apart",
       {TFinderPattern(100, 100, 4), TFinderPattern(200, 100, 4.5f), TFinderPattern(100, 200, 5)},
       true},
      {"obtuse", Corner(0, 120, 1, 25, 4), false},
      {"acute", Corner(0, 65, 1, 25, 4), false},
      {"legs of 25 and 20 modules", Corner(0, 90, 0.8, 25, 4), false},
      {"legs of 6 modules", Corner(0, 90, 1, 6, 4), false},
      // The shortest leg of one symbol, version 1's 14 less what its measurement may lose,
      // and the longest, version 40's 170 and a little: the same bounds as the shape search.
      {"legs of 11.5 modules", Corner(20, 90, 1, 11.5, 4), true},
      {"legs of 10.5 modules", Corner(20, 90, 1, 10.5, 4), false},
      {"legs of 185 modules", Corner(0, 90, 1, 185, 2), true},
      {"legs of 200 modules", Corner(0, 90, 1, 200, 2), false},
      {"collinear",
       {TFinderPattern(100, 100, 4), TFinderPattern(150, 100, 4), TFinderPattern(200, 100, 4)},
       false},
      {"one place twice",
       {TFinderPattern(100, 100, 4), TFinderPattern(100, 100, 4), TFinderPattern(100, 200, 4)},
       false},
      {"sizes 4 and 8",
       {TFinderPattern(100, 100, 4), TFinderPattern(300, 100, 8), TFinderPattern(100, 300, 4)},
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The right angle is at the first pattern, here a; the name corner is bound to the third. The
    // three calls below put the right angle first, second and third in turn.
    const auto& [a, b, corner] = c.patterns;
    // The corner is found whatever the order of the three.
    EXPECT_EQ(TOpenFinder::triangleMisfit(a, b, corner).has_value(), c.plausible);
    EXPECT_EQ(TOpenFinder::triangleMisfit(corner, a, b).has_value(), c.plausible);
    EXPECT_EQ(TOpenFinder::triangleMisfit(b, corner, a).has_value(), c.plausible);
  }
  const auto upright = Corner(0, 90, 1, 25, 4);
  const auto slanted = Corner(15, 82, 0.96, 30, 4);
  // A misfit of 0 is an exact right isosceles triangle, and larger values are worse. Both
  // triangles passed above, so the optionals hold a value.
  EXPECT_NEAR(*TOpenFinder::triangleMisfit(upright[0], upright[1], upright[2]), 0.0f, 1e-5f);
  EXPECT_GT(*TOpenFinder::triangleMisfit(slanted[0], slanted[1], slanted[2]), 0.1f);
}

// The candidates of a version 2 symbol at 6 pixels a module with a finder-like structure in
// its data region seen more often than the top two patterns.
void AddSymbolWithFalsePattern(TOpenFinder& finder, int falseCount = 3, int bottomCount = 9) {
  // Version 2 has 25 modules. With a quiet zone of 4, the pattern centres lie at (4 + 3.5) * 6 =
  // 45 and (4 + 25 - 3.5) * 6 = 153. With the default counts of 9, 3, 2 and 2, a choice by count
  // alone would take the false pattern.
  finder.Add(45, 45, 6, 2);
  finder.Add(153, 45, 6, 2);
  finder.Add(78, 108, 5.14f, falseCount);
  finder.Add(45, 153, 6, bottomCount);
}

bool HasPatternAt(const std::array<TFinderPatternPtr, 3>& patterns, float x, float y) {
  // Exact comparison of floats works because picking hands back the candidates as they were added
  // and whole numbers of this size are stored exactly. Order does not matter.
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const TFinderPatternPtr& p) { return p->x() == x && p->y() == y; });
}

TEST(FinderPatternFinderTest, PickBestThreePassesOverAFalsePattern) {
  const TBitMatrix image(10, 10);
  {
    SCOPED_TRACE("the three most seen are no finder triangle");
    TOpenFinder finder(image, nullptr);
    AddSymbolWithFalsePattern(finder);
    const auto best = finder.pickBestThree();
    ASSERT_TRUE(best);
    EXPECT_FALSE(HasPatternAt(*best, 78, 108));
    EXPECT_TRUE(HasPatternAt(*best, 45, 45));
    EXPECT_TRUE(HasPatternAt(*best, 153, 45));
    EXPECT_TRUE(HasPatternAt(*best, 45, 153));
  }
  {
    SCOPED_TRACE("the three most seen are kept when plausible");
    TOpenFinder finder(image, nullptr);
    finder.Add(40, 40, 4, 5);
    finder.Add(140, 40, 4, 5);
    finder.Add(44, 138, 4, 5);
    // The better fit loses here, because it was seen once and the plausible triple with (44, 138)
    // has five sightings each.
    finder.Add(40, 140, 4, 1);  // a perfect right isosceles triangle with the first two
    const auto best = finder.pickBestThree();
    ASSERT_TRUE(best);
    EXPECT_TRUE(HasPatternAt(*best, 44, 138));
  }
  {
    SCOPED_TRACE("no plausible triple: the three most seen");
    TOpenFinder finder(image, nullptr);
    // All five lie on row 30. The fallback still returns three patterns instead of nothing,
    // ordered by count.
    for (int k = 0; k < 5; ++k) finder.Add(40.0f * k, 30, 4, k + 1);
    const auto best = finder.pickBestThree();
    ASSERT_TRUE(best);
    EXPECT_EQ((*best)[0]->count(), 5);
    EXPECT_EQ((*best)[1]->count(), 4);
    EXPECT_EQ((*best)[2]->count(), 3);
  }
}

TEST(FinderPatternFinderTest, SearchGoesOnPastAConfirmedFalsePattern) {
  const TBitMatrix image(10, 10);
  TOpenFinder finder(image, nullptr);
  finder.Add(45, 45, 6, 2);
  finder.Add(153, 45, 6, 2);
  finder.Add(78, 108, 6, 2);
  EXPECT_FALSE(finder.enoughConfirmedCenters());  // three of one size, but no finder triangle
  // The true third corner completes the triangle, but one sighting does not confirm it.
  finder.Add(45, 153, 6, 1);
  EXPECT_FALSE(finder.enoughConfirmedCenters());
  // Merging returns a new pattern, so the list entry has to be replaced. The count rises to 2 at
  // the same place, and the search may stop although the false candidate is still listed.
  finder.PossibleCenters.back() = finder.PossibleCenters.back()->combineEstimate(153, 45, 6);
  EXPECT_TRUE(finder.enoughConfirmedCenters());
}

TEST(FinderPatternFinderTest, EnoughConfirmedCentersAveragesOverAllCandidates) {
  const TBitMatrix image(10, 10);
  TOpenFinder finder(image, nullptr);
  // The legs are 49 pixels, or 12.25 modules of 4, just long enough for a plausible triangle.
  finder.Add(1, 1, 4, 2);
  finder.Add(50, 1, 4, 2);
  EXPECT_FALSE(finder.enoughConfirmedCenters());
  finder.Add(1, 50, 4, 3);
  EXPECT_TRUE(finder.enoughConfirmedCenters());
  // The three confirmed sizes add up to 12, but the division is by all four candidates. The
  // deviations from 3 are 1 + 1 + 1 + 9 = 12, against a limit of 5 percent of 12. A single odd
  // sighting can therefore keep the search going.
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
  // The second confirmed candidate is 100.5 columns and 2 rows from the first. Half the difference
  // of these distances is skipped, and the unconfirmed one between them is passed over. The call
  // also sets the flag, which the earlier calls left false.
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
  // The arguments are start row, column, longest run allowed and the total of the row's runs, 1 +
  // 1 + 3 + 1 + 1 = 7. The walk up from row 1 leaves the image while still in black, and -1
  // reports that, a value no real centre can have.
  EXPECT_EQ(finder.verifyVertical(1, 0, 3, 7), -1.0f);

  // The whole pattern, one row further down, is found: centre of the 3-run at rows 3 to 5.
  TBitMatrix whole(1, 12);
  for (int y : {1, 3, 4, 5, 7}) whole.SetBit(0, y, true);
  TOpenFinder wholeFinder(whole, nullptr);
  // Centres are measured from pixel edges: rows 3 to 5 span 3.0 to 6.0, so the middle is 4.5 and
  // not 4.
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
    // The order has to match the landmarks: bottom left, top left, top right. They come from the
    // same placement that rendered the image.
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
  // An all-black image has no change of colour, just like the white one before it. A new finder is
  // built for each, so nothing carries over.
  blank.setRegion(0, 0, 100, 100);
  EXPECT_FALSE(TFinderPatternFinder(blank, nullptr).find(nullptr));
}

}  // namespace
}  // namespace quillon
