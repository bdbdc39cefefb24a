#include "qrcode/detector/SymbolGrid.h"

#include <gtest/gtest.h>

#include <optional>

#include "qrcode/decoder/FormatInformation.h"
#include "qrcode/decoder/InformationModules.h"
#include "qrcode/detector/FinderTriples.h"
#include "core/RunComponents.h"
#include "support/QrRendering.h"

namespace quillon {
namespace {

using test::TPlacement;

// The grid drawn at placement and thresholded, and its finder shapes as the best triple
// orders them (top-left, top-right, bottom-left); nothing when no triple is found.
struct Drawn {
  TBitMatrix image;
  std::vector<FinderShape> shapes;
};

std::optional<Drawn> Draw(const TBitMatrix& grid, const TPlacement& placement, int canvas) {
  Drawn d{test::Threshold(test::RenderSymbol(grid, placement, canvas, canvas)), {}};
  const std::vector<FinderShape> found = FindFinderShapes(d.image, RunComponents(d.image));
  const auto triples = GroupFinderTriples(found);
  if (triples.empty()) return std::nullopt;
  d.shapes = {found[triples[0].topLeft], found[triples[0].topRight], found[triples[0].bottomLeft]};
  return d;
}

// The dimension the timing patterns count comes first, and the grid through the located map
// is the symbol's module for module, upright, turned and at a version large enough to need
// its alignment patterns.
TEST(SymbolGridTest, LocatesAndSamplesTheSymbol) {
  struct Case {
    const char* name;
    int version;
    double moduleSize;
    double degrees;
  };
  const Case kCases[] = {
      {"version 2 upright", 2, 4, 0},
      {"version 7 turned", 7, 4, 25},
      {"version 15 turned", 15, 3, 100},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const TBitMatrix grid = test::EncodeQr("symbol grid", c.version, 'M');
    int canvas = 0;
    const TPlacement placement =
        test::RotatedPlacement(grid.width(), c.moduleSize, c.degrees, &canvas);
    const auto drawn = Draw(grid, placement, canvas);
    ASSERT_TRUE(drawn);
    const auto& s = drawn->shapes;
    const std::vector<int> dimensions =
        SymbolGrid::CandidateDimensions(drawn->image, s[0], s[1], s[2]);
    ASSERT_FALSE(dimensions.empty());
    EXPECT_EQ(dimensions[0], grid.width());
    const auto located = SymbolGrid::Locate(drawn->image, s[0], s[1], s[2], grid.width());
    ASSERT_TRUE(located);
    EXPECT_TRUE(located->offers(SymbolGrid::Placement::Timed));
    EXPECT_EQ(located->offers(SymbolGrid::Placement::Aligned), c.version > 1);
    for (const auto placementKind : {SymbolGrid::Placement::Plain, SymbolGrid::Placement::Timed}) {
      const auto bits = located->sample(drawn->image, placementKind);
      ASSERT_TRUE(bits);
      EXPECT_TRUE(*bits == grid);
    }
    // Module centres land where the symbol was drawn, within the half pixel that the
    // threshold moves an edge.
    const test::TPointF want = placement.ToImage(grid.width(), 10.5, 20.5);
    const PointF got = located->toImage({10.5, 20.5}, SymbolGrid::Placement::Timed);
    EXPECT_NEAR(got.x, want.x, c.moduleSize / 4);
    EXPECT_NEAR(got.y, want.y, c.moduleSize / 4);
  }
}

// Three finder patterns whose format information reads as no code word are no symbol; three
// shapes whose corners do not fit a symbol's sides give no dimension to try.
TEST(SymbolGridTest, RefusesWhatIsNoSymbol) {
  TBitMatrix grid = test::EncodeQr("no format information", 3, 'M');
  const int n = grid.width();
  // Both copies hold bits 4 or more from every code word, masked or not, read either way
  // round (a mirrored reading takes them transposed).
  constexpr int kGarbage = 0x00F0;
  for (int copy = 0; copy < 2; ++copy) {
    const auto modules = FormatInformationModules(copy, n);
    for (size_t k = 0; k < modules.size(); ++k) {
      if (grid.GetBit(modules[k].x, modules[k].y)) grid.flip(modules[k].x, modules[k].y);
      grid.SetBit(modules[k].x, modules[k].y, (kGarbage >> (14 - k)) & 1);
    }
  }
  for (const bool transposed : {false, true}) {
    const auto bits = ReadFormatBits(n, [&](int x, int y) -> std::optional<bool> {
      return transposed ? grid.GetBit(y, x) : grid.GetBit(x, y);
    });
    ASSERT_FALSE(TFormatInformation::decodeFormatInformation(bits->first, bits->second));
  }
  int canvas = 0;
  const TPlacement placement = test::UprightPlacement(n, 4, 4, &canvas);
  const auto drawn = Draw(grid, placement, canvas);
  ASSERT_TRUE(drawn);
  const auto& s = drawn->shapes;
  const std::vector<int> dimensions = SymbolGrid::CandidateDimensions(drawn->image, s[0], s[1], s[2]);
  ASSERT_FALSE(dimensions.empty());
  for (const int d : dimensions) {
    SCOPED_TRACE(d);
    EXPECT_FALSE(SymbolGrid::Locate(drawn->image, s[0], s[1], s[2], d));
  }

  FinderShape collapsed = s[1];
  for (PointF& corner : collapsed.corners) corner = collapsed.centre;
  EXPECT_TRUE(SymbolGrid::CandidateDimensions(drawn->image, s[0], collapsed, s[2]).empty());
  EXPECT_FALSE(SymbolGrid::Locate(drawn->image, s[0], collapsed, s[2], n));
}

}  // namespace
}  // namespace quillon
