#include "qrcode/detector/DefaultGridSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quillon {
namespace {

TEST(DefaultGridSamplerTest, ClampEdgePoints) {
  const TBitMatrix image(10, 8);
  struct Case {
    const char* name;
    std::vector<float> points;
    bool ok;
    std::vector<float> after;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case kCases[] = {
      {"inside", {1, 1, 5, 5}, true, {1, 1, 5, 5}},
      {"half a pixel left", {-0.5f, 2, 3, 2}, true, {0, 2, 3, 2}},
      {"one and a half left", {-1.5f, 2, 3, 2}, false, {}},
      {"half a pixel right", {3, 2, 10.5f, 2}, true, {3, 2, 9, 2}},
      {"below and above", {2, 8.2f, 4, -0.3f}, true, {2, 7, 4, 0}},
      {"nudged ends walk inward", {-0.5f, 1, -0.2f, 1, 4, 1}, true, {0, 1, 0, 1, 4, 1}},
      // The first point needed no nudge, so the one behind it is not looked at.
      {"stops at the first good point", {1, 1, -5, 1, 2, 1}, true, {1, 1, -5, 1, 2, 1}},
      {"not a number", {nan, 1, 2, 2}, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<float> points = c.points;
    ASSERT_EQ(clampEdgePoints(image, points), c.ok);
    if (c.ok) {
      EXPECT_EQ(points, c.after);
    }
  }
}

TEST(DefaultGridSamplerTest, SamplesOnePixelPerModule) {
  // A 3 x 3 grid of 4-pixel modules at offset (2, 2), diagonal black.
  TBitMatrix image(16, 16);
  for (int k = 0; k < 3; ++k) image.setRegion(2 + 4 * k, 2 + 4 * k, 4, 4);
  const auto transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
      0, 0, 3, 0, 3, 3, 0, 3, 2, 2, 14, 2, 14, 14, 2, 14);
  const auto bits = sampleModules(image, 3, 3, transform);
  ASSERT_TRUE(bits);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bits->GetBit(x, y), x == y) << x << "," << y;

  EXPECT_FALSE(sampleModules(image, 0, 3, transform));
  EXPECT_FALSE(sampleModules(image, 3, -1, transform));
  // A fourth row samples pixel row 16, one past the edge, and is pulled back onto it; a fifth
  // samples row 20, beyond reach.
  EXPECT_TRUE(sampleModules(image, 3, 4, transform));
  EXPECT_FALSE(sampleModules(image, 3, 5, transform));
  // A degenerate quadrilateral maps every point to 0 / 0.
  const auto flat = TPerspectiveTransform::quadrilateralToQuadrilateral(
      1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 14, 2, 14, 14, 2, 14);
  EXPECT_FALSE(sampleModules(image, 3, 3, flat));
}

}  // namespace
}  // namespace quillon
