#include "qrcode/detector/FinderTriples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillon {
namespace {

// The three finder shapes of a symbol `dimension` modules wide, `module` pixels a module,
// turned by `degrees` about its top-left corner at origin; mirrored swaps the symbol's rows
// and columns. Order: top-left, top-right, bottom-left; sizes scales the top-right and
// bottom-left patterns' module sizes (perspective, a wrong pairing).
std::vector<FinderShape> Symbol(int dimension, double module, double degrees, PointF origin,
                                bool mirrored = false, double sizes = 1.0) {
  const double a = degrees * M_PI / 180;
  const auto place = [&](double u, double v, double scale, double cu, double cv) {
    if (mirrored) std::swap(u, v), std::swap(cu, cv);
    const double x = (cu + (u - cu) * scale) * module, y = (cv + (v - cv) * scale) * module;
    return PointF{origin.x + x * std::cos(a) - y * std::sin(a),
                  origin.y + x * std::sin(a) + y * std::cos(a)};
  };
  const double far = dimension - 7.0;
  const double offsets[3][2] = {{0, 0}, {far, 0}, {0, far}};
  std::vector<FinderShape> shapes;
  for (int k = 0; k < 3; ++k) {
    const double scale = k == 0 ? 1.0 : sizes;
    const double cu = offsets[k][0] + 3.5, cv = offsets[k][1] + 3.5;
    FinderShape s;
    s.centre = place(cu, cv, 1, cu, cv);
    const double corners[4][2] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}};
    for (int c = 0; c < 4; ++c)
      s.corners[c] = place(offsets[k][0] + corners[c][0], offsets[k][1] + corners[c][1], scale,
                           cu, cv);
    // Clockwise on screen whichever way the symbol lies.
    if (mirrored) std::reverse(s.corners.begin(), s.corners.end());
    s.moduleSize = module * scale;
    shapes.push_back(s);
  }
  return shapes;
}

TEST(FinderTriplesTest, FindsTheTripleOfASymbolReadUnmirrored) {
  struct Case {
    const char* name;
    int dimension;
    double degrees;
    bool mirrored;
  };
  const Case kCases[] = {
      {"version 1 upright", 21, 0, false},   {"version 2 turned", 25, 30, false},
      {"upside down", 33, 180, false},       {"version 40", 177, 10, false},
      {"mirrored", 25, 0, true},             {"mirrored and turned", 45, 250, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto shapes = Symbol(c.dimension, 3, c.degrees, {1000, 1000}, c.mirrored);
    const auto triples = GroupFinderTriples(shapes);
    ASSERT_FALSE(triples.empty());
    EXPECT_EQ(triples[0].topLeft, 0);
    // A mirrored symbol read unmirrored has its top-right pattern where the bottom-left was.
    EXPECT_EQ(triples[0].topRight, c.mirrored ? 2 : 1);
    EXPECT_EQ(triples[0].bottomLeft, c.mirrored ? 1 : 2);
    EXPECT_NEAR(triples[0].misfit, 0, 1e-6);
  }
}

// A row of two symbols: each one's triple, before any that mixes their patterns.
TEST(FinderTriplesTest, SymbolsSideBySide) {
  auto shapes = Symbol(25, 4, 0, {100, 100});
  const auto second = Symbol(25, 4, 0, {100 + 30 * 4, 100});
  shapes.insert(shapes.end(), second.begin(), second.end());
  const auto triples = GroupFinderTriples(shapes);
  ASSERT_GE(triples.size(), 2u);
  std::vector<int> firstTwo;
  for (int k = 0; k < 2; ++k)
    for (int i : {triples[k].topLeft, triples[k].topRight, triples[k].bottomLeft})
      firstTwo.push_back(i);
  std::sort(firstTwo.begin(), firstTwo.end());
  EXPECT_EQ(firstTwo, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(FinderTriplesTest, RefusesTrianglesNoSymbolHas) {
  struct Case {
    const char* name;
    std::vector<FinderShape> shapes;
  };
  // Legs of 10 modules: a "symbol" of 17.
  std::vector<FinderShape> skewed = Symbol(29, 4, 0, {200, 200});
  // The bottom-left pattern moved off the line of the top-left's side by 35 degrees.
  skewed[2].centre = {skewed[0].centre.x + 22 * 4 * std::sin(0.61),
                      skewed[0].centre.y + 22 * 4 * std::cos(0.61)};
  std::vector<FinderShape> uneven = Symbol(41, 4, 0, {200, 200});
  // One leg twice the other: the top-right pattern pulled in.
  const double shift = 17 * 4;
  uneven[1].centre.x -= shift;
  for (PointF& p : uneven[1].corners) p.x -= shift;
  const Case kCases[] = {
      {"legs of 10 modules", Symbol(17, 4, 0, {200, 200})},
      {"legs of 200 modules", Symbol(207, 2, 0, {200, 200})},
      {"module sizes 1 : 3", Symbol(25, 3, 0, {200, 200}, false, 3.0)},
      {"a leg leaving the pattern's side", skewed},
      {"legs of 17 and 34 modules", uneven},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(GroupFinderTriples(c.shapes).empty());
  }
}

}  // namespace
}  // namespace quillon
