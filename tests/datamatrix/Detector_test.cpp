#include <gtest/gtest.h>

#include <string>

#include "datamatrix/Detector.h"
#include "scan/ScanManager.h"
#include "support/DataMatrixSymbols.h"
#include "support/QrRendering.h"
#include "support/Zint.h"

namespace quillon::test {
namespace {

struct Placed {
  const char* name;
  int version;  // zint's --vers: 1..24 squares, 25..30 rectangles, 31..48 extensions
  double module;
  double degrees;
  double perspective = 0;
  bool mirrored = false;
  bool inverted = false;
  double blur = 0;
  int noise = 0;
};

// Short enough for 10x10 (three codewords), letters from 12x12 on.
std::string TextFor(int version) {
  const std::string digits = std::to_string(version * 7919 % 100000);
  return version == 1 ? digits : "DM" + digits;
}

TTestImage Draw(const Placed& c, TBitMatrix* grid = nullptr) {
  const auto modules = ZintDataMatrix("--vers=" + std::to_string(c.version), TextFor(c.version));
  if (!modules) return {};
  if (grid != nullptr) *grid = *modules;
  int side = 0;
  const auto corners = PlaceGrid(modules->width(), modules->height(), c.module, c.degrees,
                                 c.perspective, c.mirrored, &side);
  TTestImage image = RenderGrid(*modules, corners, side, side, c.inverted);
  if (c.blur > 0) Blur(image, static_cast<int>(c.blur));
  if (c.noise > 0) AddNoise(image, c.noise, 7);
  return image;
}

// A slice of the sizes and distortions the sweep covers; each through the whole scan.
TEST(DataMatrixDetector, ReadsPlacedSymbols) {
  const Placed kCases[] = {
      {"10x10 upright", 1, 4, 0},
      {"10x10 at 2 px", 1, 2, 0},
      {"16x16 turned 17 degrees", 4, 4, 17},
      {"24x24 turned 45 degrees", 8, 3, 45},
      {"52x52 two blocks", 15, 3, 200},
      {"144x144", 24, 3, 10},
      {"8x18 rectangle", 25, 4, 95},
      {"16x48 rectangle", 30, 3, 300},
      {"8x48 extension", 31, 4, 30},
      {"26x40 extension", 46, 3, 250},
      {"mirrored", 5, 4, 33, 0, true},
      {"perspective", 6, 4, 20, 0.15},
      {"light on dark", 4, 4, 60, 0, false, true},
      {"blur and noise", 6, 5, 12, 0, false, false, 1, 30},
  };
  for (const Placed& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto result = ScanFirst(Draw(c));
    EXPECT_TRUE(result);
    if (!result) continue;
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::DATA_MATRIX);
    EXPECT_EQ(result->Text(), TextFor(c.version));
    EXPECT_EQ(result->ResultPoints().size(), 4u);
  }
}

// The corners come back where the symbol was drawn, from its top-left as it reads.
TEST(DataMatrixDetector, CornersFollowTheSymbol) {
  const Placed placed{"", 4, 5, 30};
  TBitMatrix grid(1);
  const TTestImage image = Draw(placed, &grid);
  int side = 0;
  const auto corners = PlaceGrid(grid.width(), grid.height(), 5, 30, 0, false, &side);
  TBitMatrix black = Threshold(image);
  const auto found = datamatrix::DetectSymbols(black, {});
  ASSERT_EQ(found.size(), 1u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(found[0].corners[i].x, corners[i][0], 2.0) << i;
    EXPECT_NEAR(found[0].corners[i].y, corners[i][1], 2.0) << i;
  }
}

// Several symbols in one image: the every-symbol scan finds each once.
TEST(DataMatrixDetector, EverySymbolOfAnImage) {
  TTestImage canvas = TTestImage::Grey(600, 400, 255);
  const int versions[] = {2, 5, 9, 27};
  for (int i = 0; i < 4; ++i) {
    const TTestImage one = Draw({"", versions[i], 3, 25.0 * i});
    const int ox = (i % 2) * 300, oy = (i / 2) * 200;
    for (int y = 0; y < one.height && oy + y < canvas.height; ++y)
      for (int x = 0; x < one.width && ox + x < canvas.width; ++x)
        canvas.setGrey(ox + x, oy + y, one.grey(x, y));
  }
  TScanManager manager(TBarcodeFormat::DATA_MATRIX, nullptr);
  const auto results = manager.ScanAll(canvas.view());
  std::vector<std::string> texts;
  for (const auto& r : results) texts.push_back(r->Text());
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> expected;
  for (const int v : versions) expected.push_back(TextFor(v));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(texts, expected);
}

// Shapes that look like a symbol's parts give nothing: a solid square, an L alone, stripes.
TEST(DataMatrixDetector, LookalikesGiveNothing) {
  TBitMatrix square(40, 40), ell(40, 40), stripes(40, 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      square.SetBit(x, y, true);
      ell.SetBit(x, y, x < 4 || y >= 36);
      stripes.SetBit(x, y, (x / 4) % 2 == 0);
    }
  }
  for (const TBitMatrix* grid : {&square, &ell, &stripes}) {
    int side = 0;
    const auto corners = PlaceGrid(40, 40, 3, 20, 0, false, &side);
    TBitMatrix black = Threshold(RenderGrid(*grid, corners, side, side));
    EXPECT_TRUE(datamatrix::DetectSymbols(black, {}).empty());
  }
}

}  // namespace
}  // namespace quillon::test
