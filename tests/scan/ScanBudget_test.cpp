// What a scan's budget changes: the frames a balanced scan rejects must hold no symbol that an
// exhaustive scan reads, a fast scan leaves out the slow passes and scans a large image
// region by region: the same symbols, at the same places, on any number of threads.
#include "scan/ScanBudget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "scan/ScanManager.h"
#include "support/QrRendering.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::TTestImage;

TScanManager Manager(TScanSpeed speed, int threads = 1) {
  return TScanManager(TBarcodeFormat::AUTO, nullptr, {}, TScanBudget{speed, threads});
}

std::vector<std::string> Texts(TScanSpeed speed, const TTestImage& image) {
  std::vector<std::string> texts;
  for (const auto& result : Manager(speed).ScanAll(image.view())) texts.push_back(result->Text());
  return texts;
}

// Each grey level v of image becomes map(v).
TTestImage Remapped(TTestImage image, const std::function<int(int)>& map) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.setGrey(x, y, static_cast<uint8_t>(std::clamp(map(image.grey(x, y)), 0, 255)));
  return image;
}

TEST(ScanBudgetTest, BalancedScanRejectsNoFrameThatHoldsASymbol) {
  const TBitMatrix qr = test::EncodeQr("budget", 2, 'M');
  const TTestImage upright = test::RenderUpright(qr, 4);
  TTestImage fine = test::RenderUpright(qr, 2);
  test::AddNoise(fine, 14, 3);
  const test::TTempDir dir;
  const TTestImage ean = test::RenderZint(dir, "-b 13 --scale=1", "590123412345");
  const struct {
    const char* name;
    TTestImage image;
  } kCases[] = {
      // Faint: close to what the readers still read at all.
      {"60 grey levels of contrast", Remapped(upright, [](int v) { return 150 + v * 60 / 235; })},
      {"light on dark", Remapped(upright, [](int v) { return 255 - v; })},
      {"2-pixel modules under heavy noise", fine},
      {"a linear symbol alone", ean},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> everything = Texts(TScanSpeed::Everything, c.image);
    EXPECT_FALSE(everything.empty());
    EXPECT_EQ(Texts(TScanSpeed::Balanced, c.image), everything);
  }
  TTestImage noise = TTestImage::Grey(320, 240, 0);
  std::mt19937 random(9);
  for (int y = 0; y < noise.height; ++y)
    for (int x = 0; x < noise.width; ++x) noise.setGrey(x, y, static_cast<uint8_t>(random()));
  EXPECT_TRUE(Texts(TScanSpeed::Balanced, noise).empty());
}

TEST(ScanBudgetTest, FastScanLeavesOutTheSlowPasses) {
  const TTestImage upright = test::RenderUpright(test::EncodeQr("fast", 2, 'M'), 4);
  const TTestImage inverted = Remapped(upright, [](int v) { return 255 - v; });
  EXPECT_EQ(Texts(TScanSpeed::Fast, upright), std::vector<std::string>{"fast"});
  // Light-on-dark symbols are a slow pass's (qr-inverted).
  EXPECT_TRUE(Texts(TScanSpeed::Fast, inverted).empty());
  EXPECT_EQ(Texts(TScanSpeed::Balanced, inverted), std::vector<std::string>{"fast"});
}

TEST(ScanBudgetTest, LargeImageRegionByRegionOnAnyThreadCount) {
  // Large enough to be split (4 megapixels): a symbol near each corner and one in the middle,
  // on paper with sensor noise.
  const int width = 2100, height = 2000;
  TTestImage sheet = TTestImage::Grey(width, height, 230);
  const struct {
    int x, y;  // the symbol's centre
  } kAt[] = {{250, 240}, {1850, 200}, {1050, 1000}, {300, 1760}, {1800, 1800}};
  std::vector<std::string> drawn;
  for (const auto& at : kAt) {
    drawn.push_back("region " + std::to_string(drawn.size()));
    const TTestImage symbol = test::RenderUpright(test::EncodeQr(drawn.back(), 2, 'M'), 5);
    for (int y = 0; y < symbol.height; ++y)
      for (int x = 0; x < symbol.width; ++x)
        sheet.setGrey(at.x - symbol.width / 2 + x, at.y - symbol.height / 2 + y,
                      std::min(symbol.grey(x, y), uint8_t{230}));
  }
  test::AddNoise(sheet, 4, 1);

  const auto one = Manager(TScanSpeed::Fast, 1).ScanAll(sheet.view());
  const auto three = Manager(TScanSpeed::Fast, 3).ScanAll(sheet.view());
  ASSERT_EQ(one.size(), drawn.size());
  ASSERT_EQ(three.size(), one.size());
  for (size_t i = 0; i < one.size(); ++i) {
    SCOPED_TRACE(one[i]->Text());
    EXPECT_EQ(three[i]->Text(), one[i]->Text());
    ASSERT_EQ(three[i]->Position().size(), 4u);
    ASSERT_EQ(one[i]->Position().size(), 4u);
    double cx = 0, cy = 0;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(three[i]->Position()[k].x, one[i]->Position()[k].x);
      EXPECT_EQ(three[i]->Position()[k].y, one[i]->Position()[k].y);
      cx += one[i]->Position()[k].x / 4;
      cy += one[i]->Position()[k].y / 4;
    }
    // In the image's own coordinates, not the region's.
    const auto at = kAt[std::stoi(one[i]->Text().substr(7))];
    EXPECT_LT(std::hypot(cx - at.x, cy - at.y), 10.0);
  }
  std::vector<std::string> whole;
  for (const auto& result : Manager(TScanSpeed::Everything).ScanAll(sheet.view()))
    whole.push_back(result->Text());
  std::vector<std::string> regions;
  for (const auto& result : one) regions.push_back(result->Text());
  std::sort(whole.begin(), whole.end());
  std::sort(regions.begin(), regions.end());
  EXPECT_EQ(regions, whole);
}

}  // namespace
}  // namespace quillon
