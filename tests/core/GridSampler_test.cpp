#include "core/GridSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quillon {
namespace {

TEST(GridSamplerTest, PointsWithinAPixelOfTheEdgeReadTheBorder) {
  // Column 9 and row 7 (the last ones) are black, the rest white.
  TBitMatrix image(10, 8);
  image.setRegion(9, 0, 1, 8);
  image.setRegion(0, 7, 10, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    PointF p;
    std::optional<bool> dark;
  };
  const Case kCases[] = {
      {"inside", {1.5, 1.5}, false},
      {"half a pixel left", {-0.5, 2}, false},
      {"exactly one pixel left", {-1, 2}, false},
      {"one and a half left", {-1.5, 2}, std::nullopt},
      {"half a pixel right", {10.5, 2}, true},
      {"one pixel right", {11, 2}, std::nullopt},
      {"just below", {2, 8.2}, true},
      {"above", {4, -0.3}, false},
      {"not a number", {nan, 1}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pixelAt(image, c.p), c.dark);
  }
}

TEST(GridSamplerTest, GreyIsInterpolatedBetweenPixelCentres) {
  const uint8_t grey[] = {0, 100, 200, 50};  // 2 x 2
  EXPECT_EQ(greyAt(grey, 2, 2, {0.5, 0.5}), 0.0);
  EXPECT_EQ(greyAt(grey, 2, 2, {1.0, 0.5}), 50.0);
  EXPECT_EQ(greyAt(grey, 2, 2, {1.0, 1.0}), 87.5);
  // Beyond the outer centres the border's value holds, up to a pixel out.
  EXPECT_EQ(greyAt(grey, 2, 2, {2.9, 1.5}), 50.0);
  EXPECT_EQ(greyAt(grey, 2, 2, {3.0, 1.5}), std::nullopt);
  EXPECT_EQ(greyAt(grey, 2, 2, {0.5, -1.1}), std::nullopt);
}

TEST(GridSamplerTest, SamplesOnePixelPerModule) {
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
  // A fourth row samples pixel row 16, one past the edge, and is read from the border; a
  // fifth samples row 20, beyond reach.
  EXPECT_TRUE(sampleModules(image, 3, 4, transform));
  EXPECT_FALSE(sampleModules(image, 3, 5, transform));
  // A degenerate quadrilateral maps every point to 0 / 0.
  const auto flat = TPerspectiveTransform::quadrilateralToQuadrilateral(
      1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 14, 2, 14, 14, 2, 14);
  EXPECT_FALSE(sampleModules(image, 3, 3, flat));
  EXPECT_FALSE(sampleModulesByVote(image, 3, 3, flat));
}

TEST(GridSamplerTest, VoteOutweighsASpeckOnTheCentre) {
  // Two 6-pixel modules: the left white with a black speck on its centre, the right black with
  // a white one.
  TBitMatrix image(12, 6);
  image.setRegion(2, 2, 2, 2);
  image.setRegion(6, 0, 6, 6);
  const auto transform =
      TPerspectiveTransform::quadrilateralToQuadrilateral(0, 0, 2, 0, 2, 1, 0, 1, 0, 0, 12, 0, 12, 6, 0, 6);
  TBitMatrix specked = image.Clone();
  specked.flip(9, 3);
  const auto plain = sampleModules(specked, 2, 1, transform);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->GetBit(0, 0));
  EXPECT_FALSE(plain->GetBit(1, 0));
  const auto voted = sampleModulesByVote(specked, 2, 1, transform);
  ASSERT_TRUE(voted);
  EXPECT_FALSE(voted->GetBit(0, 0));
  EXPECT_TRUE(voted->GetBit(1, 0));
}

TEST(GridSamplerTest, GreyModulesAgainstTheirNeighbourhood) {
  // A 12 x 2 checkerboard of 5-pixel modules brightening from left to right: the dark modules
  // on the right are lighter than the light ones on the left, so no single threshold splits
  // them; the mean of each module's neighbourhood does.
  const int width = 60, height = 10;
  std::vector<uint8_t> grey(width * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool dark = ((x / 5) + (y / 5)) % 2 == 0;
      grey[y * width + x] = static_cast<uint8_t>(20 + x + (dark ? 0 : 40));
    }
  const auto transform = TPerspectiveTransform::squareToQuadrilateral(0, 0, 5, 0, 5, 5, 0, 5);
  const auto bits =
      sampleModulesFromGrey(grey.data(), width, height, 12, 2, moduleCentres(transform, 12, 2));
  ASSERT_TRUE(bits);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(bits->GetBit(x, y), (x + y) % 2 == 0) << x << "," << y;
  // A thirteenth column's centres lie 2.5 pixels past the edge.
  EXPECT_FALSE(
      sampleModulesFromGrey(grey.data(), width, height, 13, 2, moduleCentres(transform, 13, 2)));
}

}  // namespace
}  // namespace quillon
