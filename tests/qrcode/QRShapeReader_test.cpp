// The QR reader that finds finder patterns as nested shapes, on symbols from qrencode drawn
// turned, slanted and curved, binarized independently of the library.
#include "qrcode/QRShapeReader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/BinaryBitmap.h"
#include "core/GridSampler.h"
#include "core/HybridBinarizer.h"
#include "core/RGBLuminanceSource.h"
#include "qrcode/QRCodeReader.h"
#include "qrcode/decoder/QRDecoder.h"
#include "qrcode/detector/FinderShapes.h"
#include "qrcode/detector/FinderTriples.h"
#include "core/RunComponents.h"
#include "qrcode/detector/SymbolGrid.h"
#include "support/QRSymbols.h"
#include "support/QrRendering.h"

namespace quillon {
namespace {

using test::TPlacement;
using test::TPointF;
using test::TTestImage;

// The symbol on a cylinder seen side on, its axis upright: modules shrink toward the left
// and right edges as the surface turns away, to cos(arc / 2) at the edges. centres gets the
// finder centres, bottom-left, top-left, top-right.
TTestImage RenderCurved(const TBitMatrix& grid, double moduleSize, double arc,
                        std::array<TPointF, 3>* centres) {
  const int n = grid.width();
  const double quiet = 4, margin = 10;
  const double span = (n + 2 * quiet) * moduleSize;  // the symbol's width laid flat
  const double radius = span / arc;
  const int width = static_cast<int>(2 * radius * std::sin(arc / 2) + 2 * margin);
  const int height = static_cast<int>(span + 2 * margin);
  const double cx = width / 2.0;
  const auto toImage = [&](double u, double v) {
    return TPointF{cx + radius * std::sin(((u + quiet) * moduleSize - span / 2) / radius),
                   margin + (v + quiet) * moduleSize};
  };
  *centres = {toImage(3.5, n - 3.5), toImage(3.5, 3.5), toImage(n - 3.5, 3.5)};
  TTestImage image = TTestImage::Grey(width, height, 235);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double s = (x + 0.5 - cx) / radius;
      if (std::abs(s) >= std::sin(arc / 2)) continue;
      const double u = (radius * std::asin(s) + span / 2) / moduleSize - quiet;
      const double v = (y + 0.5 - margin) / moduleSize - quiet;
      const int mu = static_cast<int>(std::floor(u)), mv = static_cast<int>(std::floor(v));
      if (mu >= 0 && mv >= 0 && mu < n && mv < n && grid.GetBit(mu, mv)) image.setGrey(x, y, 20);
    }
  return image;
}

// A keystone: the top side `top` times as long as the bottom one, the height shortened too.
TPlacement Keystone(int size, double moduleSize, double top, int* canvas) {
  const double extent = size * moduleSize, margin = 8 * moduleSize;
  *canvas = static_cast<int>(extent + 2 * margin);
  const double inset = extent * (1 - top) / 2;
  return TPlacement{{TPointF{margin + inset, margin}, TPointF{margin + extent - inset, margin},
                     TPointF{margin + extent, margin + extent * 0.8},
                     TPointF{margin, margin + extent * 0.8}}};
}

std::unique_ptr<TReadResult> ReadersPath(const TTestImage& image) {
  TBinaryBitmap bitmap(std::make_shared<THybridBinarizer>(
      std::make_shared<TRGBLuminanceSource>(image.view(), image.width, image.height)));
  return TQRCodeReader().Decode(bitmap);
}

struct Distorted {
  const char* name;
  TTestImage image;
  std::array<TPointF, 3> centres;  // bottom-left, top-left, top-right
  double moduleSize;
};

// One symbol each the row search misses: turned 45 degrees and squeezed across (modules of
// uneven width along every row), a strong keystone, and a curved surface.
std::vector<Distorted> DistortedSymbols(const std::string& text) {
  std::vector<Distorted> cases;
  const auto placed = [&](const char* name, const TBitMatrix& grid, const TPlacement& p,
                          int canvas, double moduleSize) {
    const auto l = p.Landmarks(grid.width());
    cases.push_back({name, test::RenderSymbol(grid, p, canvas, canvas), {l[0], l[1], l[2]},
                     moduleSize});
  };
  {
    const TBitMatrix grid = test::EncodeQr(text, 3, 'M');
    int canvas = 0;
    TPlacement p = test::RotatedPlacement(grid.width(), 2.5, 45, &canvas);
    for (TPointF& corner : p.corners)
      corner.x = canvas / 2.0 + (corner.x - canvas / 2.0) * 2 / 3;
    placed("45 degrees squeezed", grid, p, canvas, 2.5);
  }
  {
    const TBitMatrix grid = test::EncodeQr(text, 4, 'M');
    int canvas = 0;
    const TPlacement p = Keystone(grid.width(), 3.0, 0.5, &canvas);
    placed("keystone", grid, p, canvas, 3.0);
  }
  {
    const TBitMatrix grid = test::EncodeQr(text, 8, 'L');
    Distorted curved{"curved", {}, {}, 4.0};
    curved.image = RenderCurved(grid, 4.0, 2.2, &curved.centres);
    cases.push_back(std::move(curved));
  }
  return cases;
}

TEST(QRShapeReaderTest, ReadsWhatTheRowSearchMisses) {
  const std::string text = "https://example.com/shapes?id=12345";
  for (const Distorted& c : DistortedSymbols(text)) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadersPath(c.image), nullptr);
    const auto results = ReadQRCodesByShape(test::Threshold(c.image), nullptr, true);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->Text(), text);
    const TResultPoints& points = results[0]->ResultPoints();
    ASSERT_EQ(points.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(points[k]->x(), c.centres[k].x, c.moduleSize) << k;
      EXPECT_NEAR(points[k]->y(), c.centres[k].y, c.moduleSize) << k;
    }
  }
}

// The three patterns of a symbol and nothing else, with their outer corners where they are
// drawn, upright, turned and slanted.
TEST(QRShapeReaderTest, FinderShapesAndTheirCorners) {
  const TBitMatrix grid = test::EncodeQr("finder shapes", 2, 'Q');
  const int n = grid.width();
  struct Case {
    const char* name;
    TPlacement placement;
    int canvas;
  };
  std::vector<Case> cases;
  int canvas = 0;
  TPlacement upright = test::UprightPlacement(n, 5.0, 4, &canvas);
  cases.push_back({"upright", upright, canvas});
  TPlacement turned = test::RotatedPlacement(n, 5.0, 30, &canvas);
  cases.push_back({"30 degrees", turned, canvas});
  TPlacement slanted = Keystone(n, 5.0, 0.7, &canvas);
  cases.push_back({"keystone", slanted, canvas});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TBitMatrix matrix =
        test::Threshold(test::RenderSymbol(grid, c.placement, c.canvas, c.canvas));
    const std::vector<FinderShape> shapes = FindFinderShapes(matrix, RunComponents(matrix));
    ASSERT_EQ(shapes.size(), 3u);
    // A limit keeps the first shapes of the same order.
    const std::vector<FinderShape> firstTwo = FindFinderShapes(matrix, RunComponents(matrix), 2);
    ASSERT_EQ(firstTwo.size(), 2u);
    for (size_t k = 0; k < firstTwo.size(); ++k) {
      EXPECT_EQ(firstTwo[k].centre.x, shapes[k].centre.x);
      EXPECT_EQ(firstTwo[k].centre.y, shapes[k].centre.y);
    }
    const double origins[3][2] = {{0, 0}, {n - 7.0, 0}, {0, n - 7.0}};
    for (const auto& origin : origins) {
      // The pattern whose centre lies nearest this one's, and each corner near one of its own.
      const TPointF centre = c.placement.ToImage(n, origin[0] + 3.5, origin[1] + 3.5);
      const FinderShape* shape = nullptr;
      for (const FinderShape& s : shapes)
        if (std::hypot(s.centre.x - centre.x, s.centre.y - centre.y) < 2.0) shape = &s;
      ASSERT_NE(shape, nullptr) << origin[0] << "," << origin[1];
      for (const auto& [du, dv] : {std::pair{0, 0}, {7, 0}, {7, 7}, {0, 7}}) {
        const TPointF corner = c.placement.ToImage(n, origin[0] + du, origin[1] + dv);
        double nearest = 1e9;
        for (const PointF& s : shape->corners)
          nearest = std::min(nearest, std::hypot(s.x - corner.x, s.y - corner.y));
        EXPECT_LT(nearest, 2.0) << du << "," << dv;
      }
    }
  }
}

// A shadow across the middle of the symbol, its light modules darker than the paper's dark
// threshold: the black matrix loses the band, the greyscale against each module's
// neighbourhood keeps it.
TEST(QRShapeReaderTest, GreyscaleReadsWhereTheMatrixLosesModules) {
  const std::string text = "a shadow across the middle of the symbol";
  const TBitMatrix grid = test::EncodeQr(text, 5, 'M');
  TPlacement placement;
  TTestImage image = test::RenderUpright(grid, 4, 4, &placement);
  const double left = placement.ToImage(grid.width(), 10, 0).x;
  const double right = placement.ToImage(grid.width(), grid.width() - 10, 0).x;
  for (int y = 0; y < image.height; ++y)
    for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x)
      image.setGrey(x, y, static_cast<uint8_t>(image.grey(x, y) * 100 / 235));
  const TBitMatrix matrix = test::Threshold(image);
  EXPECT_TRUE(ReadQRCodesByShape(matrix, nullptr, true).empty());

  const auto grey = std::make_shared<TRGBLuminanceSource>(image.view(), image.width, image.height);
  const auto results = ReadQRCodesByShape(matrix, nullptr, true, grey.get());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->Text(), text);
}

// A finder pattern torn off, inked over or lost in glare: only the other two are found,
// side by side (top-left kept) or across the symbol (top-left lost), and the third one's
// place follows from theirs. Turned and keystoned so that the guess is not exact; mirrored
// too, where the found pair's sides swap.
TEST(QRShapeReaderTest, ReadsASymbolWithAFinderPatternLost) {
  const std::string text = "https://example.com/a-corner-torn-off";
  const struct {
    const char* name;
    int lostX, lostY;  // the lost pattern's corner module, in modules from the top-left
    bool inked;        // dark over the pattern, else light
    bool mirrored;
  } cases[] = {
      {"top-right in glare", 1, 0, false, false},
      {"bottom-left inked", 0, 1, true, false},
      {"top-left in glare", 0, 0, false, false},
      {"top-left inked, mirrored", 0, 0, true, true},
      {"bottom-left in glare, mirrored", 0, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBitMatrix grid = test::EncodeQr(text, 3, 'Q');
    if (c.mirrored) grid = test::Transposed(grid);
    const int n = grid.width();
    // The pattern and its separator.
    for (int y = -1; y <= 7; ++y)
      for (int x = -1; x <= 7; ++x) {
        const int mx = c.lostX != 0 ? n - 7 + x : x, my = c.lostY != 0 ? n - 7 + y : y;
        if (mx < 0 || my < 0 || mx >= n || my >= n) continue;
        if (grid.GetBit(mx, my) != c.inked) grid.flip(mx, my);
      }
    int canvas = 0;
    TPlacement placement = test::RotatedPlacement(n, 4.0, 20, &canvas);
    placement.corners[2].x -= 6;
    placement.corners[3].x += 6;
    const TTestImage image = test::RenderSymbol(grid, placement, canvas, canvas);
    const TBitMatrix matrix = test::Threshold(image);
    // No shape is found where the lost pattern was.
    const TPointF lost =
        placement.ToImage(n, c.lostX != 0 ? n - 3.5 : 3.5, c.lostY != 0 ? n - 3.5 : 3.5);
    const RunComponents components(matrix);
    for (const FinderShape& shape : FindFinderShapes(matrix, components))
      EXPECT_GT(std::hypot(shape.centre.x - lost.x, shape.centre.y - lost.y), 8.0);

    const auto grey =
        std::make_shared<TRGBLuminanceSource>(image.view(), image.width, image.height);
    const auto results = ReadQRCodesByShape(matrix, nullptr, true, grey.get());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->Text(), text);
  }
}

// Both copies of the version information, as they stand and transposed, name the version;
// symbols below version 7 have none.
TEST(QRShapeReaderTest, DimensionFromVersionInformation) {
  const struct {
    int version;
    int dimension;
  } cases[] = {{6, 0}, {7, 45}, {21, 101}, {40, 177}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const TBitMatrix grid = test::EncodeQr("version information", c.version, 'L');
    EXPECT_EQ(DimensionFromVersionInformation(grid), c.dimension);
    EXPECT_EQ(DimensionFromVersionInformation(test::Transposed(grid)), c.dimension);
  }
  // A grid one size too large still has the top-right copy in place: it names the symbol's
  // own dimension.
  const TBitMatrix grid = test::EncodeQr("version information", 10, 'L');
  TBitMatrix larger(61);
  for (int y = 0; y < 57; ++y)
    for (int x = 0; x < 57; ++x) larger.SetBit(x + 4, y, grid.GetBit(x, y));
  EXPECT_EQ(DimensionFromVersionInformation(larger), 57);
}

// The symbol upright on a crumpled sheet: each module row and column wanders from its line
// by up to amplitude modules, in waves of period modules. Drawn on a grey image of the size
// it needs, black 20 on paper 235.
TTestImage RenderWobbled(const TBitMatrix& grid, double moduleSize, double amplitude,
                         double period) {
  const int n = grid.width();
  const double quiet = 4;
  const int size = static_cast<int>((n + 2 * quiet) * moduleSize);
  TTestImage image = TTestImage::Grey(size, size, 235);
  const double k = 2 * M_PI / period;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double u0 = (x + 0.5) / moduleSize - quiet, v0 = (y + 0.5) / moduleSize - quiet;
      const double u = u0 + amplitude * std::sin(k * v0) * std::sin(k * u0 / 2);
      const double v = v0 + amplitude * std::sin(k * u0) * std::sin(k * v0 / 2);
      const int mu = static_cast<int>(std::floor(u)), mv = static_cast<int>(std::floor(v));
      if (mu >= 0 && mv >= 0 && mu < n && mv < n && grid.GetBit(mu, mv)) image.setGrey(x, y, 20);
    }
  return image;
}

// Module rows and columns that wander, blurred: sampled where the timing patterns put them
// the grid misreads too many modules, moved to the greyscale's edges it reads. Short waves of a
// third of a module need the borders near each module; long waves of half a module need a
// wider reach and more rounds, where the near one fails.
TEST(QRShapeReaderTest, GridFollowsTheEdgesOfAWanderingSurface) {
  const std::string text = "https://example.com/crumpled?id=98765";
  struct Case {
    int version;
    double amplitude;
    double period;
    int blur;
    bool wide;  // only the wide following reads it
  };
  const Case cases[] = {{12, 0.3, 12, 1, false}, {12, 0.3, 12, 2, false}, {16, 0.33, 12, 1, false},
                        {12, 0.5, 30, 2, true}, {16, 0.5, 30, 1, true}};
  const SymbolGrid::Following near{3, 2}, wide{6, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    SCOPED_TRACE(c.amplitude);
    const TBitMatrix grid = test::EncodeQr(text, c.version, 'M');
    TTestImage image = RenderWobbled(grid, 5.0, c.amplitude, c.period);
    test::Blur(image, c.blur);
    const TBitMatrix matrix = test::Threshold(image);
    const auto pixels =
        TRGBLuminanceSource(image.view(), image.width, image.height).Matrix();
    const std::vector<FinderShape> shapes = FindFinderShapes(matrix, RunComponents(matrix));
    const std::vector<FinderTriple> triples = GroupFinderTriples(shapes);
    ASSERT_FALSE(triples.empty());
    const FinderTriple& t = triples.front();
    const auto located = SymbolGrid::Locate(matrix, shapes[t.topLeft], shapes[t.topRight],
                                            shapes[t.bottomLeft], grid.width());
    ASSERT_TRUE(located);
    using Placement = SymbolGrid::Placement;
    TQRDecoder decoder;
    const auto timed = located->sampleGrey(pixels->data(), image.width, image.height,
                                           Placement::Timed);
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(decoder.decode(*timed), nullptr);
    const auto read = [&](SymbolGrid::Following following) -> std::string {
      const auto centres = located->centresFollowingEdges(pixels->data(), image.width,
                                                          image.height, Placement::Timed,
                                                          following);
      if (!centres) return "";
      auto bits = sampleModulesFromGrey(pixels->data(), image.width, image.height,
                                        grid.width(), grid.width(), *centres);
      const auto decoded = bits ? decoder.decode(*bits) : nullptr;
      return decoded ? decoded->Text() : "";
    };
    EXPECT_EQ(read(c.wide ? wide : near), text);
    if (c.wide) {
      EXPECT_EQ(read(near), "");
    }
  }
}

}  // namespace
}  // namespace quillon
