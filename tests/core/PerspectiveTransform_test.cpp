/*
 * Checks projective maps built in closed form from four corners and maps fitted to a list of point
 * matches. Corners are passed as x, y pairs going round the quadrilateral, matching the unit
 * square's (0,0), (1,0), (1,1), (0,1). Simple shapes pin down single coefficients, while the
 * general ones are checked by where they send known points. Unusable input shows in two ways: Fit
 * returns an empty result, and the closed forms return a map whose isFinite() is false.
 */
#include "core/PerspectiveTransform.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillon {
namespace {

// Takes the flat x, y list by value because transformPoints overwrites it, so callers can pass a
// literal and get the mapped points back.
std::vector<float> Map(const TPerspectiveTransform& t, std::vector<float> points) {
  t.transformPoints(points);
  return points;
}

TEST(PerspectiveTransformTest, UnitSquareIsTheIdentity) {
  const auto t = TPerspectiveTransform::squareToQuadrilateral(0, 0, 1, 0, 1, 1, 0, 1);
  EXPECT_EQ(t.a11(), 1);
  EXPECT_EQ(t.a22(), 1);
  EXPECT_EQ(t.a33(), 1);
  EXPECT_EQ(t.a12(), 0);
  EXPECT_EQ(t.a21(), 0);
  EXPECT_EQ(t.a13(), 0);
  EXPECT_EQ(t.a23(), 0);
  EXPECT_EQ(t.a31(), 0);
  EXPECT_EQ(t.a32(), 0);
}

TEST(PerspectiveTransformTest, AffineRectangle) {
  // An axis-parallel rectangle needs no perspective, so a13 and a23 are 0 and a31, a32 hold the
  // offset. The centre maps to x = 20 * 0.5 + 10 = 20 and y = 30 * 0.5 + 20 = 35.
  const auto t = TPerspectiveTransform::squareToQuadrilateral(10, 20, 30, 20, 30, 50, 10, 50);
  EXPECT_EQ(t.a11(), 20);
  EXPECT_EQ(t.a21(), 0);
  EXPECT_EQ(t.a31(), 10);
  EXPECT_EQ(t.a12(), 0);
  EXPECT_EQ(t.a22(), 30);
  EXPECT_EQ(t.a32(), 20);
  EXPECT_EQ(t.a13(), 0);
  EXPECT_EQ(t.a23(), 0);
  EXPECT_EQ(Map(t, {0.5f, 0.5f}), (std::vector<float>{20, 35}));
}

TEST(PerspectiveTransformTest, ProjectiveQuadrilateral) {
  // The divisor is 1 - u/7 - v/7. At (1, 0) it is 6/7, so x = (60/7) / (6/7) = 10; at (1, 1) it is
  // 5/7, which gives 12.
  const auto t = TPerspectiveTransform::squareToQuadrilateral(0, 0, 10, 0, 12, 12, 0, 10);
  EXPECT_DOUBLE_EQ(t.a13(), -1.0 / 7);
  EXPECT_DOUBLE_EQ(t.a23(), -1.0 / 7);
  EXPECT_DOUBLE_EQ(t.a11(), 60.0 / 7);
  EXPECT_DOUBLE_EQ(t.a22(), 60.0 / 7);
  EXPECT_EQ(t.a21(), 0);
  EXPECT_EQ(t.a12(), 0);
  EXPECT_EQ(t.a33(), 1);
  const std::vector<float> mapped = Map(t, {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f});
  const float expected[] = {0, 0, 10, 0, 12, 12, 0, 10, 5, 5};
  // These points are floats, hence a wider tolerance than for the double results of map() below.
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(mapped[k], expected[k], 1e-5) << k;
}

TEST(PerspectiveTransformTest, QuadrilateralOntoItselfAndOntoAnother) {
  const double q[8] = {3.5, 3.5, 21.5, 3.5, 18.5, 18.5, 3.5, 21.5};
  const auto same = TPerspectiveTransform::quadrilateralToQuadrilateral(
      q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[0], q[1], q[2], q[3], q[4], q[5], q[6],
      q[7]);
  const double p[8] = {100, 50, 300, 80, 280, 260, 90, 240};
  const auto other = TPerspectiveTransform::quadrilateralToQuadrilateral(
      q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], p[0], p[1], p[2], p[3], p[4], p[5], p[6],
      p[7]);
  // The inverse direction: corners of p must land on the unit square's corners in the same order.
  const auto back = TPerspectiveTransform::quadrilateralToSquare(p[0], p[1], p[2], p[3], p[4],
                                                                 p[5], p[6], p[7]);
  const double square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  // Coordinates are interleaved, so k steps by two and k / 2 names the corner in a failure.
  for (int k = 0; k < 8; k += 2) {
    SCOPED_TRACE(k / 2);
    const PointF onItself = same.map({q[k], q[k + 1]});
    EXPECT_NEAR(onItself.x, q[k], 1e-9);
    EXPECT_NEAR(onItself.y, q[k + 1], 1e-9);
    const PointF onto = other.map({q[k], q[k + 1]});
    EXPECT_NEAR(onto.x, p[k], 1e-9);
    EXPECT_NEAR(onto.y, p[k + 1], 1e-9);
    const PointF unit = back.map({p[k], p[k + 1]});
    EXPECT_NEAR(unit.x, square[k], 1e-12);
    EXPECT_NEAR(unit.y, square[k + 1], 1e-12);
  }
}

// A symbol of 177 modules seen at a slant, a few thousand pixels from the origin, fitted
// through nine of its points.
TEST(PerspectiveTransformTest, FitRecoversAMapFromManyMatches) {
  const auto truth = TPerspectiveTransform::quadrilateralToQuadrilateral(
      0, 0, 177, 0, 177, 177, 0, 177, 3000, 2000, 3900, 2100, 3800, 2700, 2950, 2500);
  std::vector<PointMatch> matches;
  // Four matches already determine a projective map; nine give 18 equations for its 8 unknowns, so
  // the fit has to reconcile more than it needs. The matches are exact, so truth must come back.
  for (double u : {3.5, 90.0, 173.5})
    for (double v : {3.5, 40.0, 173.5}) matches.push_back({{u, v}, truth.map({u, v})});
  const auto fitted = TPerspectiveTransform::Fit(matches);
  ASSERT_TRUE(fitted);
  // The grid starts at 0 while the matches begin at 3.5, so the fit is also checked outside the
  // area they cover.
  for (double u = 0; u <= 177; u += 17.7)
    for (double v = 0; v <= 177; v += 17.7) {
      const PointF want = truth.map({u, v}), got = fitted->map({u, v});
      EXPECT_NEAR(got.x, want.x, 1e-6);
      EXPECT_NEAR(got.y, want.y, 1e-6);
    }
  EXPECT_TRUE(fitted->isFinite());
}

TEST(PerspectiveTransformTest, DegenerateInputIsRefused) {
  // Three or four points on a line, too few points, a repeated point.
  const std::vector<std::vector<PointMatch>> kCases = {
      {{{0, 0}, {0, 0}}, {{1, 0}, {1, 0}}, {{2, 0}, {2, 0}}, {{3, 0}, {3, 0}}},
      {{{0, 0}, {0, 0}}, {{1, 0}, {1, 0}}, {{1, 1}, {1, 1}}},
      {{{0, 0}, {5, 5}}, {{1, 0}, {5, 5}}, {{1, 1}, {5, 5}}, {{0, 1}, {5, 5}}},
  };
  for (size_t i = 0; i < kCases.size(); ++i) {
    SCOPED_TRACE(i);
    // The last case has four distinct sources sharing one target, (5, 5): good source points alone
    // are not enough.
    EXPECT_FALSE(TPerspectiveTransform::Fit(kCases[i]));
  }
  // The closed forms give a map that says it is not usable.
  EXPECT_FALSE(TPerspectiveTransform::squareToQuadrilateral(0, 0, 1, 1, 2, 2, 3, 3).isFinite());
  // All four source corners are the same point, so there is no way back to the unit square,
  // however good the target is.
  EXPECT_FALSE(TPerspectiveTransform::quadrilateralToQuadrilateral(1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
                                                                   14, 2, 14, 14, 2, 14)
                   .isFinite());
}

}  // namespace
}  // namespace quillon
