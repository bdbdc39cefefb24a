#include <gtest/gtest.h>

#include <random>

#include "core/BitMatrix.h"
#include "pdf417/PDF417Edges.h"

namespace quillon::test {
namespace {

// Columns read as rows: every bit lands across the diagonal, also in the partial words at a
// size that is no multiple of 32 either way, and nothing is set past the new width.
TEST(PDF417Edges, TransposedMovesEveryBitAcrossTheDiagonal) {
  std::mt19937 random(5);
  for (auto [w, h] : {std::pair{1, 1}, {31, 33}, {33, 31}, {64, 65}, {100, 37}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    TBitMatrix image(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.SetBit(x, y, random() % 2 == 1);
    const TBitMatrix t = pdf417::Transposed(image);
    ASSERT_EQ(t.width(), h);
    ASSERT_EQ(t.height(), w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(t.GetBit(y, x), image.GetBit(x, y)) << x << "," << y;
    for (int x = 0; x < w; ++x)
      for (int bit = h; bit < t.rowSize() * 32; ++bit) ASSERT_EQ((t.rowWords(x)[bit / 32] >> (bit % 32)) & 1u, 0u);
  }
}

}  // namespace
}  // namespace quillon::test
