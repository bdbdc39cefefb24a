// The tile classes a scan rejects frames by, on small matrices that show each class, and the
// regions a large image is split into.
#include "scan/TileActivity.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace quillon {
namespace {

constexpr int kTile = TTileActivity::kTileSize;

}  // namespace

void PrintTo(const TPixelRect& r, std::ostream* out) {
  *out << "{" << r.left << ", " << r.top << ", " << r.width << " x " << r.height << "}";
}

namespace {

// Sets the pixels of the rectangle for which dark(x, y) holds.
template <typename F>
void Paint(TBitMatrix& m, int left, int top, int width, int height, F dark) {
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) m.SetBit(x, y, dark(x, y));
}

TEST(TileActivityTest, EachTileByItsTransitions) {
  // Five tiles across, two down, the last column and row cut short: the cut tiles check that
  // the words' unused bits past the edge count as no transition.
  TBitMatrix m(4 * kTile + 9, kTile + 11);
  std::mt19937 random(5);
  Paint(m, kTile, 0, kTile, kTile, [&](int, int) { return random() & 1; });     // pixel noise
  Paint(m, 2 * kTile, 0, kTile, kTile, [](int x, int y) { return (x / 3 + y / 3) % 2; });
  Paint(m, 3 * kTile, 0, kTile, kTile, [](int x, int) { return x % 2; });     // 1-pixel bars
  Paint(m, 4 * kTile, 0, 9, kTile + 11, [](int, int) { return true; });       // black to the edge
  Paint(m, 0, kTile, 4 * kTile, 11, [](int, int) { return true; });           // black to the bottom

  struct Case {
    const char* name;
    int column, row;
    TTile expected;
  };
  const Case kCases[] = {
      {"white", 0, 0, TTile::Empty},
      {"noise", 1, 0, TTile::Noise},
      {"3-pixel checks", 2, 0, TTile::Structure},
      {"bars change colour across only", 3, 0, TTile::Structure},
      {"black cut tile at the right edge", 4, 0, TTile::Empty},
      {"black cut tile at the bottom", 0, 1, TTile::Empty},
      {"black corner tile", 4, 1, TTile::Empty},
  };
  const TTileActivity activity(m);
  ASSERT_EQ(activity.columns(), 5);
  ASSERT_EQ(activity.rows(), 2);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(activity.at(c.column, c.row), c.expected);
  }
  EXPECT_TRUE(activity.AnyStructure());

  TBitMatrix noise(3 * kTile, 2 * kTile);
  Paint(noise, 0, 0, 3 * kTile, 2 * kTile, [&](int, int) { return random() & 1; });
  EXPECT_FALSE(TTileActivity(noise).AnyStructure());
  EXPECT_FALSE(TTileActivity(TBitMatrix(100, 70)).AnyStructure());
}

TEST(TileActivityTest, RegionsAroundSeparateGroupsInFrameOrder) {
  TBitMatrix m(20 * kTile, 12 * kTile);
  const auto checks = [](int x, int y) { return (x / 4 + y / 4) % 2; };
  Paint(m, 14 * kTile, 1 * kTile, 2 * kTile, 2 * kTile, checks);  // top right
  Paint(m, 2 * kTile, 2 * kTile, 3 * kTile, 1 * kTile, checks);   // left, lower: second
  Paint(m, 0, 9 * kTile, kTile, 3 * kTile, checks);               // bottom-left corner
  // Two patches a tile apart: one region once grown.
  Paint(m, 9 * kTile, 6 * kTile, kTile, kTile, checks);
  Paint(m, 11 * kTile, 6 * kTile, kTile, kTile, checks);

  const std::vector<TPixelRect> regions = TTileActivity(m).StructureRegions(1);
  const std::vector<TPixelRect> expected = {
      {13 * kTile, 0, 4 * kTile, 4 * kTile},
      {1 * kTile, 1 * kTile, 5 * kTile, 3 * kTile},
      {8 * kTile, 5 * kTile, 5 * kTile, 3 * kTile},
      {0, 8 * kTile, 2 * kTile, 4 * kTile},
  };
  EXPECT_EQ(regions, expected);
  EXPECT_TRUE(TTileActivity(TBitMatrix(64, 64)).StructureRegions(2).empty());
}

}  // namespace
}  // namespace quillon
