/*
 * Checks maps between the unit square and quadrilaterals, by their coefficients and by where they
 * carry points. Corners go in as x, y pairs in order round the outline, matching the square's (0,
 * 0), (1, 0), (1, 1), (0, 1). Points act as row vectors: a31 and a32 hold the shift, a13 and a23
 * the terms that make the divisor vary from point to point.
 */
#include "qrcode/detector/PerspectiveTransform.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillon {
namespace {

// transformPoints overwrites its argument, so the points are taken by value; x and y alternate in
// the list.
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
  const auto t = TPerspectiveTransform::squareToQuadrilateral(10, 20, 30, 20, 30, 50, 10, 50);
  EXPECT_EQ(t.a11(), 20);
  EXPECT_EQ(t.a21(), 0);
  EXPECT_EQ(t.a31(), 10);
  EXPECT_EQ(t.a12(), 0);
  EXPECT_EQ(t.a22(), 30);
  EXPECT_EQ(t.a32(), 20);
  EXPECT_EQ(t.a13(), 0);
  EXPECT_EQ(t.a23(), 0);
  // x = 20 * 0.5 + 10 = 20 and y = 30 * 0.5 + 20 = 35.
  EXPECT_EQ(Map(t, {0.5f, 0.5f}), (std::vector<float>{20, 35}));
}

TEST(PerspectiveTransformTest, ProjectiveQuadrilateral) {
  const auto t = TPerspectiveTransform::squareToQuadrilateral(0, 0, 10, 0, 12, 12, 0, 10);
  // The corners miss a parallelogram by (0 - 10 + 12 - 0, 0 - 0 + 12 - 10) = (2, 2), so the
  // divisor is 1 - x/7 - y/7. At (1, 1) it is 5/7, and 60/7 over 5/7 gives 12.
  EXPECT_FLOAT_EQ(t.a13(), -1.0f / 7);
  EXPECT_FLOAT_EQ(t.a23(), -1.0f / 7);
  EXPECT_FLOAT_EQ(t.a11(), 60.0f / 7);
  EXPECT_FLOAT_EQ(t.a22(), 60.0f / 7);
  EXPECT_EQ(t.a21(), 0);
  EXPECT_EQ(t.a12(), 0);
  EXPECT_EQ(t.a33(), 1);
  const std::vector<float> mapped = Map(t, {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f});
  const float expected[] = {0, 0, 10, 0, 12, 12, 0, 10, 5, 5};
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(mapped[k], expected[k], 1e-4) << k;

  // The overload with x and y in separate lists must agree with the alternating one.
  std::vector<float> xs{1, 0.5f}, ys{1, 0.5f};
  t.transformPoints(xs, ys);
  EXPECT_NEAR(xs[0], 12, 1e-4);
  EXPECT_NEAR(ys[1], 5, 1e-4);
}

TEST(PerspectiveTransformTest, QuadrilateralOntoItselfAndOntoAnother) {
  // A square of side 18 with its third corner drawn in by 3 both ways, so no affine map fits.
  const float q[8] = {3.5f, 3.5f, 21.5f, 3.5f, 18.5f, 18.5f, 3.5f, 21.5f};
  const auto same = TPerspectiveTransform::quadrilateralToQuadrilateral(
      q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[0], q[1], q[2], q[3], q[4], q[5], q[6],
      q[7]);
  const std::vector<float> mapped = Map(same, std::vector<float>(q, q + 8));
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(mapped[k], q[k], 1e-3) << k;

  const float p[8] = {100, 50, 300, 80, 280, 260, 90, 240};
  const auto other = TPerspectiveTransform::quadrilateralToQuadrilateral(
      q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], p[0], p[1], p[2], p[3], p[4], p[5], p[6],
      p[7]);
  // The tolerance follows the size of the coordinates: looser here, in the hundreds, than for the
  // unit square below.
  const std::vector<float> onto = Map(other, std::vector<float>(q, q + 8));
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(onto[k], p[k], 1e-2) << k;

  const auto back = TPerspectiveTransform::quadrilateralToSquare(p[0], p[1], p[2], p[3], p[4],
                                                                 p[5], p[6], p[7]);
  const std::vector<float> square = Map(back, std::vector<float>(p, p + 8));
  const float corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(square[k], corners[k], 1e-5) << k;
}

}  // namespace
}  // namespace quillon
