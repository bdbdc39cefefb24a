/*
 * Checks result points, the ordering of three of them as a corner pattern, and the small distance
 * and shift helpers. The ordering works on shared pointers in place, so the tests look at
 * positions in the array afterwards. Text, equality and hash are checked on single points.
 */
#include "core/ResultPoint.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "core/Helpers.h"
#include "core/MathUtils.h"

namespace quillon {
namespace {

TResultPointPtr P(float x, float y) { return std::make_shared<TResultPoint>(x, y); }

TEST(ResultPointTest, OrderBestPatternsPutsTheRightAngleCornerSecond) {
  struct Case {
    const char* name;
    TResultPointPtr in[3];
    float expected[3][2];
  };
  Case cases[] = {
      // Longest side p1-p2, and a negative turn swaps A and C.
      {"right angle at p0", {P(0, 0), P(10, 0), P(0, 10)}, {{0, 10}, {0, 0}, {10, 0}}},
      {"right angle at p1", {P(10, 0), P(0, 0), P(0, 10)}, {{0, 10}, {0, 0}, {10, 0}}},
      {"right angle at p2", {P(10, 0), P(0, 10), P(0, 0)}, {{0, 10}, {0, 0}, {10, 0}}},
      // Collinear: cross product 0 keeps A before C; p0-p2 is the longest side.
      {"collinear", {P(0, 0), P(5, 0), P(10, 0)}, {{0, 0}, {5, 0}, {10, 0}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The point opposite the longest side goes to index 1. In the first case p1-p2 is about 14.1
    // against 10 for the other sides, so p0 moves there.
    TResultPoint::OrderBestPatterns(c.in);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c.in[i]->x(), c.expected[i][0]) << i;
      EXPECT_EQ(c.in[i]->y(), c.expected[i][1]) << i;
    }
  }
}

TEST(ResultPointTest, TiedDistancesFallToTheFirstBranch) {
  // All distances are 0, so coordinates cannot show which point was chosen; the pointer to the
  // first one does.
  TResultPointPtr same[3] = {P(1, 1), P(1, 1), P(1, 1)};
  const TResultPoint* zero = same[0].get();
  TResultPoint::OrderBestPatterns(same);
  EXPECT_EQ(same[1].get(), zero);
}

TEST(ResultPointTest, ToStringFormatsWidenedCoordinatesAndCachesTheText) {
  TResultPoint point(1, 2.5f);
  EXPECT_EQ(point.ToString(), "(1),(2.5)");
  // The text was built by the first call, so moving the point afterwards does not change it.
  point.setX(7);
  EXPECT_EQ(point.ToString(), "(1),(2.5)");
  // 0.1f is not exactly 0.1; widened to double, it shows the difference within 15 digits.
  EXPECT_EQ(TResultPoint(0.1f, -3).ToString(), "(0.100000001490116),(-3)");
}

TEST(ResultPointTest, EqualityAndHashFollowTheCoordinates) {
  TResultPoint a(3, 4), b(3, 4), c(4, 3);
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_FALSE(a.Equals(&c));
  EXPECT_FALSE(a.Equals(nullptr));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_NE(a.GetHashCode(), c.GetHashCode());
  // 0.0f and -0.0f compare equal but differ in their bits, so a hash of the raw bits would
  // separate equal points.
  EXPECT_EQ(TResultPoint(0.0f, 1).GetHashCode(), TResultPoint(-0.0f, 1).GetHashCode());
}

TEST(ResultPointTest, DistanceAndShiftHelpers) {
  EXPECT_FLOAT_EQ(TResultPoint::Distance(TResultPoint(0, 0), TResultPoint(3, 4)), 5.0f);
  EXPECT_DOUBLE_EQ(pointDistance(1, 1, 4, 5), 5.0);
  // The shift amount comes first. Negative values round down, as in an arithmetic shift: -3 / 2
  // gives -2, not -1.
  EXPECT_EQ(signedShiftRight(1, -3), -2);
  EXPECT_EQ(signedShiftRight(5, 100), 3);
  EXPECT_EQ(signedShiftRight(63, -1), -1);
  EXPECT_EQ(signedShiftRight(0, -7), -7);
}

}  // namespace
}  // namespace quillon
