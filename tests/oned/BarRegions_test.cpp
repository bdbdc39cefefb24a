#include "oned/BarRegions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/RGBLuminanceSource.h"
#include "support/Distortions.h"
#include "support/Zint.h"

namespace quillon {
namespace {

std::vector<TBarRegion> RegionsOf(const test::TTestImage& image) {
  TRGBLuminanceSource source(image.view(), image.width, image.height);
  const auto matrix = source.Matrix();
  return FindBarRegions(TGreyView{matrix->data(), image.width, image.height});
}

// A turned symbol is the largest region, centred on it, its direction across the bars within
// a few degrees of the turn.
TEST(BarRegions, FindsATurnedSymbolAndItsDirection) {
  test::TTempDir dir;
  const test::TTestImage symbol =
      test::OnCanvas(test::RenderZint(dir, "-b 20 --scale=1", "Quillon 128"), 60, 255);
  ASSERT_GT(symbol.width, 0);
  for (int degrees : {0, 20, 45, 70, 90, 135}) {
    SCOPED_TRACE(degrees);
    const test::TTestImage image = test::Turned(symbol, degrees, 255);
    const auto regions = RegionsOf(image);
    ASSERT_FALSE(regions.empty());
    const TBarRegion& r = regions.front();
    EXPECT_NEAR(r.x, image.width / 2.0, image.width / 4.0);
    EXPECT_NEAR(r.y, image.height / 2.0, image.height / 4.0);
    const double found = std::atan2(r.dy, r.dx) * 180 / std::numbers::pi;
    EXPECT_NEAR(std::abs(std::remainder(found + degrees, 180.0)), 0, 5) << found;
  }
}

// Paper, noise and the edges of plain shapes hold no bars.
TEST(BarRegions, PlainShapesAndNoiseAreNoBars) {
  test::TTestImage shapes = test::TTestImage::Grey(320, 240, 200);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      if (x > 160) shapes.setGrey(x, y, 60);                                // one long edge
      if ((x - 80) * (x - 80) + (y - 120) * (y - 120) < 1600) shapes.setGrey(x, y, 20);  // a disc
    }
  EXPECT_TRUE(RegionsOf(test::TTestImage::Grey(320, 240, 128)).empty());
  EXPECT_TRUE(RegionsOf(test::WithGaussianNoise(shapes, 10, 3)).empty());
  EXPECT_TRUE(RegionsOf(test::TTestImage::Grey(5, 5, 0)).empty());
}

}  // namespace
}  // namespace quillon
