#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datamatrix/Detector.h"
#include "scan/ScanManager.h"
#include "support/DataMatrixSymbols.h"
#include "support/QRSymbols.h"
#include "support/QrRendering.h"
#include "support/Zint.h"

namespace quillon::test {
namespace {

struct Placed {
  const char* name;
  int version;  // zint's --vers: 1..24 squares, 25..30 rectangles, 31..48 extensions
  GridShot shot;
};

// Short enough for 10x10 (three codewords), letters from 12x12 on.
std::string TextFor(int version) {
  const std::string digits = std::to_string(version * 7919 % 100000);
  return version == 1 ? digits : "DM" + digits;
}

TTestImage Draw(int version, const GridShot& shot) {
  const auto modules = ZintDataMatrix("--vers=" + std::to_string(version), TextFor(version));
  return modules ? ShootGrid(*modules, shot) : TTestImage{};
}

// A slice of the sizes and distortions the sweep covers; each through the whole scan.
TEST(DataMatrixDetector, ReadsPlacedSymbols) {
  const Placed kCases[] = {
      {"10x10 upright", 1, {.module = 4}},
      {"10x10 at 2 px", 1, {.module = 2}},
      {"16x16 turned 17 degrees", 4, {.module = 4, .degrees = 17}},
      {"24x24 turned 45 degrees", 8, {.module = 3, .degrees = 45}},
      {"52x52 two blocks", 15, {.module = 3, .degrees = 200}},
      {"144x144", 24, {.module = 3, .degrees = 10}},
      {"8x18 rectangle", 25, {.module = 4, .degrees = 95}},
      {"16x48 rectangle", 30, {.module = 3, .degrees = 300}},
      {"8x48 extension", 31, {.module = 4, .degrees = 30}},
      {"26x40 extension", 46, {.module = 3, .degrees = 250}},
      {"mirrored", 5, {.module = 4, .degrees = 33, .mirrored = true}},
      {"perspective", 6, {.module = 4, .degrees = 20, .perspective = 0.15}},
      {"8x32 in steep perspective", 26, {.module = 4, .degrees = 30, .perspective = 0.2}},
      {"light on dark", 4, {.module = 4, .degrees = 60, .inverted = true}},
      {"blur and noise", 6, {.module = 5, .degrees = 12, .blur = 1, .noise = 30}},
  };
  for (const Placed& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto result = ScanFirst(Draw(c.version, c.shot));
    EXPECT_TRUE(result);
    if (!result) continue;
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::DATA_MATRIX);
    EXPECT_EQ(result->Text(), TextFor(c.version));
    EXPECT_EQ(result->ResultPoints().size(), 4u);
  }
}

// The corners come back where the symbol was drawn, from its top-left as it reads.
TEST(DataMatrixDetector, CornersFollowTheSymbol) {
  const auto grid = ZintDataMatrix("--vers=4", TextFor(4));
  ASSERT_TRUE(grid);
  const TTestImage image = ShootGrid(*grid, {.module = 5, .degrees = 30});
  int side = 0;
  const auto corners = PlaceGrid(grid->width(), grid->height(), 5, 30, 0, false, &side);
  TBitMatrix black = Threshold(image);
  const auto found = datamatrix::DetectSymbols(black, {});
  ASSERT_EQ(found.size(), 1u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(found[0].corners[i].x, corners[i][0], 2.0) << i;
    EXPECT_NEAR(found[0].corners[i].y, corners[i][1], 2.0) << i;
  }
}

// A symbol touching a thin line that runs into other dark shapes (a label's edge and the
// shadow beside it) is one shape with them; the search still takes it apart and reads it.
TEST(DataMatrixDetector, SymbolTouchingALine) {
  const auto grid = ZintDataMatrix("--vers=4", TextFor(4));
  ASSERT_TRUE(grid);
  TTestImage image = ShootGrid(*grid, {.module = 8});
  int side = 0;
  const auto corners = PlaceGrid(grid->width(), grid->height(), 8, 0, 0, false, &side);
  double right = 0, top = image.height;
  for (const auto& c : corners) right = std::max(right, c[0]), top = std::min(top, c[1]);
  const int line = static_cast<int>(right);
  for (int y = 0; y < image.height; ++y)
    for (int x = line; x < line + 2 && x < image.width; ++x) image.setGrey(x, y, 0);
  for (int y = 0; y < static_cast<int>(top) - 4; ++y)
    for (int x = line; x < image.width; ++x) image.setGrey(x, y, 0);
  const auto result = ScanFirst(image);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Text(), TextFor(4));
}

// A shadow over a symbol's corner, from there on as dark as the symbol's modules, makes one
// shape of the two, even eroded; without the shadow's solid part the symbol is a shape of
// its own.
TEST(DataMatrixDetector, SymbolUnderAShadowsEdge) {
  for (const double degrees : {0.0, 10.0}) {
    for (const int module : {3, 5}) {
      SCOPED_TRACE(testing::Message() << degrees << " degrees, " << module << " px");
      const TTestImage one = Draw(4, {.module = static_cast<double>(module), .degrees = degrees});
      const int pad = 120;
      TTestImage image = TTestImage::Grey(one.width + 2 * pad, one.height + 2 * pad, 255);
      int right = 0, bottom = 0;
      for (int y = 0; y < one.height; ++y) {
        for (int x = 0; x < one.width; ++x) {
          image.setGrey(x + pad, y + pad, one.grey(x, y));
          if (one.grey(x, y) >= 128) continue;
          right = std::max(right, x + pad);
          bottom = std::max(bottom, y + pad);
        }
      }
      // Everything beyond a diagonal three modules inside the bottom-right corner.
      for (int y = bottom - 3 * module + 1; y < image.height; ++y)
        for (int x = right - 3 * module + 1; x < image.width; ++x)
          if ((x - right) + (y - bottom) > -3 * module) image.setGrey(x, y, 20);
      const auto found = datamatrix::DetectSymbols(Threshold(image), {});
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].decoded.content.text, TextFor(4));
    }
  }
}

// A label wrapped round a tube seen from the side: the symbol's columns narrow towards the
// tube's edge as the cosine of the angle, which no one perspective maps. `shadow`: a dark
// patch beyond the end of the left solid arm, which that arm runs on into.
TTestImage OnTube(const TBitMatrix& grid, double module, bool shadow) {
  const double radius = 0.95 * grid.width() * module;
  const int pad = static_cast<int>(8 * module);
  const int width = static_cast<int>(radius) + 2 * pad;
  const int height = grid.height() * static_cast<int>(module) + 2 * pad;
  TTestImage image = TTestImage::Grey(width, height, 235);
  // The symbol from the angle 0.05 on, where columns are about a module wide, to about 1.1.
  const double from = 0.05 * radius;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool patch = y < pad && y >= pad - 6 * module && x >= pad - 5 * module &&
                         x < pad + module;
      if (shadow && patch) image.setGrey(x, y, 30);
      const double across = (x - pad) / radius;
      if (across < 0 || across >= 1) continue;
      const double arc = (std::asin(across) * radius - from) / module;
      const double down = (y - pad) / module;
      const bool inSymbol = arc >= 0 && down >= 0 && arc < grid.width() && down < grid.height();
      if (inSymbol && grid.GetBit(static_cast<int>(arc), static_cast<int>(down)))
        image.setGrey(x, y, 30);
    }
  }
  return image;
}

// Read by following its sides module by module: the bend alone, and with the arm too long.
TEST(DataMatrixDetector, SymbolOnATube) {
  const auto grid = ZintDataMatrix("--vers=4", TextFor(4));
  ASSERT_TRUE(grid);
  for (const bool shadow : {false, true}) {
    for (const double module : {4.0, 6.0}) {
      SCOPED_TRACE(testing::Message() << module << " px" << (shadow ? ", shadow" : ""));
      const auto found = datamatrix::DetectSymbols(Threshold(OnTube(*grid, module, shadow)), {});
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].decoded.content.text, TextFor(4));
    }
  }
}

// Dot-peen marking: round dots with gaps between them, which no shape joins, read from the
// matrix closed around the dots when the search may spend that.
TEST(DataMatrixDetector, DottedSymbol) {
  const auto grid = ZintDataMatrix("--vers=4", TextFor(4));
  ASSERT_TRUE(grid);
  for (const double module : {4.0, 5.0}) {
    SCOPED_TRACE(module);
    const int quiet = 4 * static_cast<int>(module);
    const int side = 2 * quiet + static_cast<int>(module * grid->width());
    TTestImage image = TTestImage::Grey(side, side, 255);
    const double radius = 0.35 * module;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        if (x < quiet || y < quiet) continue;
        const int mx = static_cast<int>((x - quiet) / module);
        const int my = static_cast<int>((y - quiet) / module);
        if (mx >= grid->width() || my >= grid->height()) continue;
        if (!grid->GetBit(mx, my)) continue;
        const double dx = x + 0.5 - quiet - (mx + 0.5) * module;
        const double dy = y + 0.5 - quiet - (my + 0.5) * module;
        if (dx * dx + dy * dy <= radius * radius) image.setGrey(x, y, 0);
      }
    }
    datamatrix::DetectorOptions options;
    options.dottedShapes = true;
    const auto found = datamatrix::DetectSymbols(Threshold(image), options);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].decoded.content.text, TextFor(4));
  }
}

// Several symbols in one image: the every-symbol scan finds each once.
TEST(DataMatrixDetector, EverySymbolOfAnImage) {
  TTestImage canvas = TTestImage::Grey(600, 400, 255);
  const int versions[] = {2, 5, 9, 27};
  for (int i = 0; i < 4; ++i) {
    const TTestImage one = Draw(versions[i], {.module = 3, .degrees = 25.0 * i});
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

// An every-symbol scan reads the same Data Matrix symbols whether the readers' path reaches
// its Data Matrix reader (and keeps that search's others for the pass) or the QR reader reads
// first (and the pass searches alone): the QR reader goes first until the scan of Data Matrix
// alone moves its reader to the front.
TEST(DataMatrixDetector, EverySymbolWhicheverReaderReadsFirst) {
  const auto qr = QrencodeSymbols({{"-v 2 -l M", "QR-BESIDE"}});
  ASSERT_TRUE(qr[0]);
  const TTestImage qrShot = ShootGrid(*qr[0], {.module = 4});
  const int versions[] = {5, 9};
  TTestImage mixed = TTestImage::Grey(640, 240, 255);
  TTestImage dataMatrixOnly = TTestImage::Grey(640, 240, 255);
  const auto paste = [](TTestImage& canvas, const TTestImage& one, int ox) {
    for (int y = 0; y < one.height && y < canvas.height; ++y)
      for (int x = 0; x < one.width && ox + x < canvas.width; ++x)
        canvas.setGrey(ox + x, y, one.grey(x, y));
  };
  for (int i = 0; i < 2; ++i) {
    const TTestImage one = Draw(versions[i], {.module = 4, .degrees = 20.0 * i});
    paste(mixed, one, 220 + 210 * i);
    paste(dataMatrixOnly, one, 220 + 210 * i);
  }
  paste(mixed, qrShot, 0);
  THintDictionary hints;
  hints.Add(TDecodeHintType::POSSIBLE_FORMATS,
            TBarcodeFormatList{TBarcodeFormat::QR_CODE, TBarcodeFormat::DATA_MATRIX});
  TScanManager manager(TBarcodeFormat::AUTO, &hints);
  const auto texts = [&](const TTestImage& image) {
    std::vector<std::string> found;
    for (const auto& r : manager.ScanAll(image.view())) found.push_back(r->Text());
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> dataMatrix{TextFor(5), TextFor(9)};
  std::vector<std::string> all = dataMatrix;
  all.push_back("QR-BESIDE");
  std::sort(all.begin(), all.end());
  EXPECT_EQ(texts(mixed), all);
  EXPECT_EQ(texts(dataMatrixOnly), dataMatrix);
  EXPECT_EQ(texts(mixed), all);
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

// Shapes with a solid L whose other sides do not alternate as timing sides do are dropped
// before any side is fitted at full resolution: what keeps texture cheap. A thin L with a
// block inside, its far sides light but for their ends; then with gaps in an arm too.
TEST(DataMatrixDetector, ShapesWithoutTimingSidesStopEarly) {
  TBitMatrix plain(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      plain.SetBit(x, y, x == 0 || y == 9 || (x >= 2 && x <= 7 && y >= 2 && y <= 7));
  for (const auto& [x, y] : {std::pair{1, 8}, {8, 1}, {9, 0}}) plain.SetBit(x, y, true);
  TBitMatrix gapped = plain;
  gapped.SetBit(3, 9, false);
  gapped.SetBit(6, 9, false);
  for (const TBitMatrix* grid : {&plain, &gapped}) {
    for (const double turn : {0.0, 17.0}) {
      int side = 0;
      const auto corners = PlaceGrid(10, 10, 4, turn, 0, false, &side);
      const TBitMatrix black = Threshold(RenderGrid(*grid, corners, side, side));
      datamatrix::DetectorStats stats;
      datamatrix::DetectorOptions options;
      options.stats = &stats;
      EXPECT_TRUE(datamatrix::DetectSymbols(black, options).empty());
      EXPECT_GE(stats.quads, 1) << "turn " << turn;
      EXPECT_EQ(stats.sides, 0) << "turn " << turn;
    }
  }
}

// A search given the scan's run components takes their shapes as its own: the same symbols
// and the same candidates, step by step, as when it labels the matrix itself. Light-on-dark
// symbols take the white components, joined at corners, of the image before its inversion.
TEST(DataMatrixDetector, RunComponentsGiveTheSearchItsOwnShapes) {
  const auto grid = ZintDataMatrix("--vers=6", TextFor(6));
  ASSERT_TRUE(grid);
  struct Case {
    const char* name;
    TTestImage image;
    bool inverted;
    int symbols;
  };
  const Case cases[] = {
      {"dark on light", ShootGrid(*grid, {.module = 3, .degrees = 20}), false, 1},
      {"light on dark", ShootGrid(*grid, {.module = 3, .degrees = 200, .inverted = true}), true, 1},
      {"clutter", ClutterBackground(320, 240, 5), false, 0},
  };
  const auto steps = [](const datamatrix::DetectorStats& s) {
    std::vector<double> all = {double(s.shapes), double(s.quads), double(s.sides),
                               double(s.finders), double(s.grids)};
    for (const auto& [centre, step] : s.reached)
      all.insert(all.end(), {centre.x, centre.y, double(step)});
    return all;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TBitMatrix black = Threshold(c.image);
    const RunComponents components(black);
    ASSERT_TRUE(components.labelled());
    const TBitMatrix searched = c.inverted ? Inverted(black) : black;
    datamatrix::DetectorStats own, given;
    datamatrix::DetectorOptions options;
    options.erodedShapes = !c.inverted;
    options.stats = &own;
    const auto ownFound = datamatrix::DetectSymbols(searched, options);
    options.stats = &given;
    options.components = &components;
    options.componentsInverted = c.inverted;
    const auto givenFound = datamatrix::DetectSymbols(searched, options);
    ASSERT_EQ(ownFound.size(), static_cast<size_t>(c.symbols));
    ASSERT_EQ(givenFound.size(), ownFound.size());
    for (size_t i = 0; i < ownFound.size(); ++i) {
      EXPECT_EQ(givenFound[i].decoded.content.text, ownFound[i].decoded.content.text);
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(givenFound[i].corners[k].x, ownFound[i].corners[k].x);
        EXPECT_EQ(givenFound[i].corners[k].y, ownFound[i].corners[k].y);
      }
    }
    EXPECT_GE(own.shapes, 1);
    EXPECT_EQ(steps(given), steps(own));
  }
}

}  // namespace
}  // namespace quillon::test
