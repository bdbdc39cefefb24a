#include "scan/QRImagePasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "scan/ScanManager.h"
#include "scan/ScanPasses.h"
#include "support/QRSymbols.h"
#include "support/QrRendering.h"

namespace quillon {
namespace {

using test::TTestImage;

// A scan that runs the readers' path and, of the further passes, pass alone (none when
// empty).
std::unique_ptr<TReadResult> ScanWithOnly(const TTestImage& image, const std::string& pass) {
  TScanPassSet skip;
  for (const TScanPass& other : ScanPasses())
    if (other.name != pass) skip.add(other);
  TScanManager manager(TBarcodeFormat::AUTO, nullptr, skip);
  return manager.Scan(image.view());
}

TTestImage Inverted(TTestImage image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.setGrey(x, y, 255 - image.grey(x, y));
  return image;
}

// Each pass with the image it exists for: the readers' path alone reads nothing, the pass
// reads the symbol, its corners where the symbol lies (in the scan's own coordinates also for
// a pass over a shrunk image).
TEST(QRImagePassesTest, EachPassReadsWhatTheReadersMiss) {
  const std::string text = "further passes";
  const TBitMatrix small = test::EncodeQr(text, 2, 'M');
  struct Case {
    const char* pass;
    TTestImage image;
    std::string text;
    test::TPlacement placement;
    int module;
  };
  std::vector<Case> cases;
  test::TPlacement placement;
  // The data holds a finder-like structure that outnumbers a corner pattern in sightings.
  TTestImage dense =
      test::RenderUpright(test::EncodeQr(test::FillingText(21), 21, 'L'), 6, 4, &placement);
  cases.push_back({"qr-triples", dense, test::FillingText(21), placement, 6});
  TTestImage light = Inverted(test::RenderUpright(small, 5, 4, &placement));
  cases.push_back({"qr-inverted", light, text, placement, 5});
  {
    // Pixel noise that a 2 x 2 mean takes down to what the local thresholds cope with.
    TTestImage noisy = test::RenderUpright(small, 6, 4, &placement);
    test::AddNoise(noisy, 140, 5);
    cases.push_back({"qr-half", noisy, text, placement, 6});
  }
  {
    // Modules larger than the local thresholds' window, under noise.
    TTestImage large = test::RenderUpright(small, 16, 4, &placement);
    test::AddNoise(large, 100, 5);
    cases.push_back({"qr-quarter", large, text, placement, 16});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    EXPECT_FALSE(ScanWithOnly(c.image, ""));
    const auto result = ScanWithOnly(c.image, c.pass);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), c.text);
    ASSERT_EQ(result->Position().size(), 4u);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(result->Position()[k].x, c.placement.corners[k].x, c.module) << k;
      EXPECT_NEAR(result->Position()[k].y, c.placement.corners[k].y, c.module) << k;
    }
  }
}

// Where the readers' own path reads a symbol, its result stands: the same text, points and
// metadata with every pass on as with none, first in ScanAll too.
TEST(QRImagePassesTest, ReadersPathResultStands) {
  const TBitMatrix grid = test::EncodeQr("the readers' own result", 4, 'Q');
  int canvas = 0;
  const test::TPlacement turned = test::RotatedPlacement(grid.width(), 4, 30, &canvas);
  const TTestImage images[] = {test::RenderUpright(grid, 3),
                               test::RenderSymbol(grid, turned, canvas, canvas)};
  for (const TTestImage& image : images) {
    const auto readers = TScanManager(TBarcodeFormat::AUTO, nullptr, ScanPassesNamed("all")).Scan(image.view());
    ASSERT_TRUE(readers);
    TScanManager everything;
    const auto first = everything.Scan(image.view());
    const auto all = everything.ScanAll(image.view());
    ASSERT_TRUE(first);
    ASSERT_FALSE(all.empty());
    for (const TReadResult* result : {first.get(), all.front().get()}) {
      EXPECT_EQ(result->Text(), readers->Text());
      EXPECT_EQ(result->RawBytes(), readers->RawBytes());
      ASSERT_EQ(result->ResultPoints().size(), readers->ResultPoints().size());
      for (size_t k = 0; k < readers->ResultPoints().size(); ++k)
        EXPECT_TRUE(result->ResultPoints()[k]->Equals(readers->ResultPoints()[k].get()));
      ASSERT_TRUE(result->ResultMetaData() && readers->ResultMetaData());
      EXPECT_EQ(*result->ResultMetaData(), *readers->ResultMetaData());
    }
  }
}

}  // namespace
}  // namespace quillon
