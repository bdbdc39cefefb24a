#include "core/RunComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillon {
namespace {

// Drawings are scaled up by this: runs averaging under 3 pixels are texture to the labelling.
constexpr int kScale = 3;

// A matrix from rows of '#' (black) and '.' (white), each character kScale pixels square.
TBitMatrix Matrix(const std::vector<std::string>& rows) {
  TBitMatrix m(static_cast<int>(rows[0].size()) * kScale, static_cast<int>(rows.size()) * kScale);
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) m.SetBit(x, y, rows[y / kScale][x / kScale] == '#');
  return m;
}

// The component of the drawing's character at (x, y).
const RunComponents::Component& At(const RunComponents& c, int x, int y) {
  x *= kScale;
  y *= kScale;
  for (const RunComponents::Run& run : c.row(y))
    if (run.x0 <= x && x < run.x1) return c.components()[run.label];
  ADD_FAILURE() << "no run at " << x << "," << y;
  return c.components()[0];
}

// Nested squares, as in a finder pattern: each lies in its parent, and the filled area and
// centre of each take in everything inside it.
TEST(RunComponentsTest, NestedComponentsAndFilledAreas) {
  const TBitMatrix m = Matrix({
      "...........",
      ".#########.",
      ".#.......#.",
      ".#.#####.#.",
      ".#.#####.#.",
      ".#.#####.#.",
      ".#.#####.#.",
      ".#.#####.#.",
      ".#.......#.",
      ".#########.",
      "...........",
  });
  const RunComponents c(m);
  ASSERT_EQ(c.components().size(), 4u);
  const auto& paper = At(c, 0, 0);
  const auto& ring = At(c, 1, 1);
  const auto& gap = At(c, 2, 2);
  const auto& core = At(c, 5, 5);
  EXPECT_TRUE(paper.border);
  EXPECT_EQ(paper.parent, -1);
  EXPECT_EQ(&c.components()[ring.parent], &paper);
  EXPECT_EQ(&c.components()[gap.parent], &ring);
  EXPECT_EQ(&c.components()[core.parent], &gap);
  EXPECT_TRUE(ring.black && core.black && !gap.black);
  constexpr int kPixels = kScale * kScale;
  EXPECT_EQ(core.area, 25 * kPixels);
  EXPECT_EQ(core.filledArea, 25 * kPixels);
  EXPECT_EQ(gap.filledArea, 49 * kPixels);
  EXPECT_EQ(ring.area, 32 * kPixels);
  EXPECT_EQ(ring.filledArea, 81 * kPixels);
  EXPECT_DOUBLE_EQ(ring.filledSumX / ring.filledArea, 5.5 * kScale);
  EXPECT_DOUBLE_EQ(ring.filledSumY / ring.filledArea, 5.5 * kScale);
  EXPECT_EQ(ring.minX, kScale);
  EXPECT_EQ(ring.maxX, 10 * kScale - 1);
  EXPECT_EQ(ring.maxY, 10 * kScale - 1);
}

// A frame with a black diagonal inside, which parts the white within it in two halves that
// meet at a corner.
TBitMatrix DiagonalInFrame() {
  return Matrix({
      ".......",
      ".#####.",
      ".##...#",
      ".#.#..#",
      ".#..#.#",
      ".#...##",
      "..####.",
  });
}

// Black joins across a corner, white only across an edge: a black diagonal splits the white
// inside a frame in two, each inside the frame, which the diagonal is part of.
TEST(RunComponentsTest, BlackJoinsByCornersWhiteByEdges) {
  const TBitMatrix m = DiagonalInFrame();
  const RunComponents c(m);
  const auto& frame = At(c, 1, 1);
  EXPECT_EQ(&At(c, 3, 3), &frame);
  EXPECT_EQ(&At(c, 6, 2), &frame);  // joined to the top only by a corner
  const auto& upper = At(c, 4, 3);
  const auto& lower = At(c, 2, 4);
  EXPECT_NE(&upper, &lower);
  EXPECT_EQ(&c.components()[upper.parent], &frame);
  EXPECT_EQ(&c.components()[lower.parent], &frame);
  // The paper at the corners touches the border: it has no parent.
  EXPECT_EQ(At(c, 6, 0).parent, -1);
  EXPECT_EQ(At(c, 0, 6).parent, -1);
  // Every row's runs cover it from left to right.
  for (int y = 0; y < c.height(); ++y) {
    int x = 0;
    for (const RunComponents::Run& run : c.row(y)) {
      EXPECT_EQ(run.x0, x);
      x = run.x1;
    }
    EXPECT_EQ(x, c.width());
  }
}

// White components joined at corners part the white pixels as the black components of the
// inverted image part them: the same pixels together, in a drawing whose whites meet at
// corners across a black diagonal, a checkerboard, and random cells.
TEST(RunComponentsTest, WhiteCornerGroupsAreTheInverseImagesBlackComponents) {
  TBitMatrix cells(60, 48);
  for (int y = 0; y < cells.height(); ++y)
    for (int x = 0; x < cells.width(); ++x) {
      const uint32_t cell = static_cast<uint32_t>((y / 4) * 16 + x / 4) * 2654435761u;
      cells.SetBit(x, y, (cell >> 13) % 5 < 2);
    }
  TBitMatrix board(48, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) board.SetBit(x, y, ((x / 4) + (y / 4)) % 2 == 0);
  const TBitMatrix drawing = DiagonalInFrame();
  for (const TBitMatrix* m : {&drawing, &std::as_const(board), &std::as_const(cells)}) {
    const RunComponents c(*m);
    const RunComponents inverse(Inverted(*m));
    ASSERT_TRUE(c.labelled() && inverse.labelled());
    const std::vector<int> groups = c.whiteCornerGroups();
    // Each white pixel's group and its inverse label, which must correspond one to one.
    std::vector<int> inverseOf(c.components().size(), -1), groupOf(inverse.components().size(), -1);
    for (int y = 0; y < m->height(); ++y) {
      for (int x = 0; x < m->width(); ++x) {
        if (m->GetBit(x, y)) continue;
        const auto label = [x](const RunComponents& r, int y) {
          for (const RunComponents::Run& run : r.row(y))
            if (run.x0 <= x && x < run.x1) return run.label;
          return -1;
        };
        const int group = groups[label(c, y)], other = label(inverse, y);
        ASSERT_GE(other, 0);
        ASSERT_TRUE(inverse.components()[other].black);
        if (inverseOf[group] < 0) inverseOf[group] = other;
        if (groupOf[other] < 0) groupOf[other] = group;
        ASSERT_EQ(inverseOf[group], other) << x << "," << y;
        ASSERT_EQ(groupOf[other], group) << x << "," << y;
      }
    }
  }
}

// Texture at the pixel scale, runs of one or two pixels, is too fine for any pattern: no
// components. The same texture at four pixels a cell is labelled.
TEST(RunComponentsTest, PixelTextureGetsNoComponents) {
  for (const int cell : {1, 2, 4}) {
    SCOPED_TRACE(cell);
    TBitMatrix m(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) m.SetBit(x, y, ((x / cell) + (y / cell)) % 2 == 0);
    const RunComponents c(m);
    if (cell < 3) {
      EXPECT_TRUE(c.components().empty());
      for (int y = 0; y < 64; ++y) EXPECT_TRUE(c.row(y).empty());
    } else {
      // Black cells touch at their corners: one black component, and one white one per cell.
      EXPECT_EQ(c.components().size(), 1u + 16 * 16 / 2);
    }
  }
}

}  // namespace
}  // namespace quillon
