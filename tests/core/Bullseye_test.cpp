#include "core/Bullseye.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/Distortions.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::TTestImage;

const BullseyeShape kSquareRings{true, 1.0, 3, true};
const BullseyeShape kMaxiRings{false, 1.47, 4, true};

// Square rings of ring pixels (odd) around a dark centre pixel (cx, cy): the centre, three
// rings and a dark outer ring, light beyond.
TBitMatrix SquareBullseye(int width, int height, int cx, int cy, int ring) {
  TBitMatrix image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int index = (std::max(std::abs(x - cx), std::abs(y - cy)) + ring / 2) / ring;
      image.SetBit(x, y, index <= 4 && index % 2 == 0);
    }
  return image;
}

// The row walk reads the matrix a word at a time: centres on either side of a word's edge,
// rows whose width is no multiple of a word, rings that run into the image's last column.
TEST(Bullseye, FindsSquareRingsWhereverTheyLieInTheRow) {
  struct Case {
    const char* name;
    int width, height, cx, cy, ring;
  };
  const Case kCases[] = {
      {"middle of a word", 200, 120, 80, 60, 3},
      {"centre on a word's last pixel", 97, 80, 31, 40, 3},
      {"centre on a word's first pixel", 97, 80, 64, 40, 5},
      {"outer ring in the last column", 101, 80, 101 - 1 - 4 * 5, 40, 5},
      {"row of one word", 30, 30, 14, 14, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto eyes = FindBullseyes(SquareBullseye(c.width, c.height, c.cx, c.cy, c.ring), kSquareRings, 4);
    ASSERT_EQ(eyes.size(), 1u);
    EXPECT_NEAR(eyes[0].centre.x, c.cx + 0.5, 1.0);
    EXPECT_NEAR(eyes[0].centre.y, c.cy + 0.5, 1.0);
    // The diagonals cross square rings in steps of a pixel each way: a little under the ring.
    EXPECT_NEAR(eyes[0].ringWidth, c.ring, 0.2 * c.ring);
    EXPECT_TRUE(eyes[0].darkCentre);
  }
}

bool SameEyes(const std::vector<Bullseye>& a, const std::vector<Bullseye>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Bullseye& p, const Bullseye& q) {
    return p.centre.x == q.centre.x && p.centre.y == q.centre.y && p.ringWidth == q.ringWidth &&
           p.moreRings == q.moreRings && p.darkCentre == q.darkCentre;
  });
}

// Several shapes searched in one pass give each what its own search gives, in the order
// asked, a shape that cannot be searched for nothing.
TEST(Bullseye, OnePassForSeveralShapesGivesEachItsOwn) {
  const test::TTempDir dir;
  const TBitMatrix page = test::BlackMatrixOf(
      test::SideBySide({test::RenderZint(dir, "-b 92 --scale=2 --vers=3", "SQUARE RINGS"),
                        test::RenderZint(dir, "-b 57 --mode=4 --scale=2", "ROUND RINGS")},
                       40, 255));
  const BullseyeQuery queries[] = {{kMaxiRings, 16}, {{true, 1.0, 0, false}, 8}, {kSquareRings, 32}};
  const auto found = FindBullseyes(page, queries);
  ASSERT_EQ(found.size(), 3u);
  const auto maxi = FindBullseyes(page, kMaxiRings, 16);
  const auto aztec = FindBullseyes(page, kSquareRings, 32);
  EXPECT_FALSE(maxi.empty());
  EXPECT_FALSE(aztec.empty());
  EXPECT_TRUE(SameEyes(found[0], maxi));
  EXPECT_TRUE(found[1].empty());
  EXPECT_TRUE(SameEyes(found[2], aztec));
}

}  // namespace
}  // namespace quillon
