#include "qrcode/detector/FinderShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace quillon {
namespace {

// A 120 x 120 image, black wherever dark(x + 0.5, y + 0.5) says, the point taken relative to
// the centre (60, 60).
TBitMatrix Draw(const std::function<bool(double, double)>& dark) {
  TBitMatrix m(120, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x)
      if (dark(x + 0.5 - 60, y + 0.5 - 60)) m.SetBit(x, y, true);
  return m;
}

// A finder pattern of `module` pixels turned by `degrees`: dark within 3.5 modules of the
// centre (by the maximum norm), light from 2.5, dark again within 1.5; with a gap of `gap`
// modules in the outer ring, to the right of the core.
std::function<bool(double, double)> Finder(double module, double degrees, double gap = 0) {
  const double a = degrees * M_PI / 180;
  return [=](double x, double y) {
    const double u = (x * std::cos(a) + y * std::sin(a)) / module;
    const double v = (-x * std::sin(a) + y * std::cos(a)) / module;
    const double r = std::max(std::abs(u), std::abs(v));
    const bool cut = u > 0 && std::abs(v) < gap / 2;
    return r < 1.5 || (r >= 2.5 && r < 3.5 && !cut);
  };
}

TEST(FinderShapesTest, FindsAPatternAtAnyTurn) {
  for (const double degrees : {0.0, 20.0, 45.0}) {
    SCOPED_TRACE(degrees);
    const TBitMatrix m = Draw(Finder(6, degrees));
    const auto shapes = FindFinderShapes(m, RunComponents(m));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NEAR(shapes[0].centre.x, 60, 0.5);
    EXPECT_NEAR(shapes[0].centre.y, 60, 0.5);
    EXPECT_NEAR(shapes[0].moduleSize, 6, 0.3);
    // The outer corners, 3.5 modules out along the diagonals.
    for (const PointF& corner : shapes[0].corners)
      EXPECT_NEAR(std::hypot(corner.x - 60, corner.y - 60), 3.5 * 6 * std::sqrt(2.0), 1.5);
  }
}

// An outer ring broken open (a scratch, modules lost to glare) leaves the white ring part of
// the paper, so nothing is nested; rays from the core still cross core, white and black in
// proportion, but for the one through the gap.
TEST(FinderShapesTest, FindsAPatternWhoseRingIsBroken) {
  const TBitMatrix m = Draw(Finder(6, 10, 1.0));
  const auto shapes = FindFinderShapes(m, RunComponents(m));
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_NEAR(shapes[0].centre.x, 60, 1.0);
  EXPECT_NEAR(shapes[0].centre.y, 60, 1.0);
  // Rays stepping a quarter module and ending on the first light pixel measure a little short.
  EXPECT_NEAR(shapes[0].moduleSize, 6, 1.0);
}

// Shapes with some of a finder pattern's features but not its proportions or outline. (A
// bullseye of the right widths passes, as the pattern blurred round; the triple and format
// tests refuse it.)
TEST(FinderShapesTest, RefusesWhatIsNoFinderPattern) {
  struct Case {
    const char* name;
    std::function<bool(double, double)> dark;
  };
  const Case kCases[] = {
      // A core of one module in a ring of five: a fifth of the share.
      {"small core", [](double x, double y) {
         const double r = std::max(std::abs(x), std::abs(y)) / 6;
         return r < 0.5 || (r >= 2.5 && r < 3.5);
       }},
      // A core filling the ring but for a hairline.
      {"large core", [](double x, double y) {
         const double r = std::max(std::abs(x), std::abs(y)) / 6;
         return r < 2.3 || (r >= 2.5 && r < 3.5);
       }},
      {"solid square", [](double x, double y) { return std::max(std::abs(x), std::abs(y)) < 21; }},
      // Long bars in the proportions of a row through a pattern.
      {"bars", [](double x, double) {
         const double u = std::abs(x) / 6;
         return u < 1.5 || (u >= 2.5 && u < 3.5);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const TBitMatrix m = Draw(c.dark);
    EXPECT_TRUE(FindFinderShapes(m, RunComponents(m)).empty());
  }
}

}  // namespace
}  // namespace quillon
