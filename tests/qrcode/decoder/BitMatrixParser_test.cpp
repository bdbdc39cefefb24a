/*
 * Checks how a parser made from a module grid reads the format, version and codewords of a QR
 * symbol. The parser works on the caller's own grid: unmasking, remasking and mirroring show up
 * there, so the tests keep a clone from before parsing and compare with it afterwards. Expected
 * values come from symbols drawn by zint, from the rules of the standard, or from grids damaged on
 * purpose. Failure to read shows as a null parser, a null version, an absent format or an empty
 * codeword list.
 */
#include "qrcode/decoder/BitMatrixParser.h"

#include <gtest/gtest.h>

#include <random>

#include "core/Exceptions.h"
#include "qrcode/decoder/Datamask.h"
#include "qrcode/decoder/QRDecoder.h"
#include "support/QRSymbols.h"

namespace quillon {
namespace {

using test::Transposed;
using test::TSymbolJob;
using test::ZintSymbols;

// Takes the low bit of one draw per module, row by row. The generator's output is fixed by the C++
// standard, so a seed names the same grid on every platform.
TBitMatrix RandomGrid(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  TBitMatrix grid(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) grid.SetBit(x, y, random() & 1);
  return grid;
}

// Version v has 17 + 4 * v modules a side, for v from 1 to 40. So 17 fits the step of four but
// would be version 0, while 21, 25 and 177 are versions 1, 2 and 40.
TEST(BitMatrixParserTest, OnlySquareGridsOfAVersionSizeGetAParser) {
  for (int height : {20, 22, 23, 24, 17, 1}) {
    TBitMatrix grid(height);
    EXPECT_EQ(TBitMatrixParser::createBitMatrixParser(grid), nullptr) << height;
  }
  for (int height : {21, 25, 177}) {
    TBitMatrix grid(height);
    EXPECT_NE(TBitMatrixParser::createBitMatrixParser(grid), nullptr) << height;
  }
  // A grid that is not square would be read outside its rows or columns.
  TBitMatrix wide(177, 21);
  // Both 177 and 21 are version sizes, so a check of either side alone would let this grid
  // through.
  EXPECT_EQ(TBitMatrixParser::createBitMatrixParser(wide), nullptr);
  TBitMatrix tall(10, 21);
  EXPECT_EQ(TBitMatrixParser::createBitMatrixParser(tall), nullptr);
}

TEST(BitMatrixParserTest, MasksMatchTheirConditionsAndUndoThemselves) {
  const TBitMatrix original = RandomGrid(29, 29, 7);
  for (int reference = 0; reference < 8; ++reference) {
    SCOPED_TRACE(reference);
    const TDataMask& mask = TDataMask::forReference(reference);
    TBitMatrix grid = original.Clone();
    mask.unmaskBitMatrix(grid, 29);
    // GetBit takes the column first and isMasked the row first, hence the swapped indices. A
    // module must change exactly where the mask's condition holds.
    for (int i = 0; i < 29; ++i)
      for (int j = 0; j < 29; ++j)
        ASSERT_EQ(grid.GetBit(j, i) != original.GetBit(j, i), mask.isMasked(i, j));
    // Masking flips modules, so the second pass over the same size restores the first.
    mask.unmaskBitMatrix(grid, 29);
    EXPECT_EQ(grid, original);
  }
  // Spot checks of the conditions, row i and column j.
  EXPECT_TRUE(TDataMask::forReference(0).isMasked(1, 1));
  // Mask 1 selects even rows, so row 1 is left alone. With row and column swapped the answer would
  // be true, which makes this check catch mixed-up arguments; the ones for masks 2 and 4 do the
  // same.
  EXPECT_FALSE(TDataMask::forReference(1).isMasked(1, 0));
  EXPECT_TRUE(TDataMask::forReference(2).isMasked(1, 3));
  EXPECT_TRUE(TDataMask::forReference(4).isMasked(1, 2));
  EXPECT_FALSE(TDataMask::forReference(4).isMasked(2, 0));
  EXPECT_TRUE(TDataMask::forReference(5).isMasked(0, 5));
  EXPECT_TRUE(TDataMask::forReference(6).isMasked(1, 1));
  // With i * j = 3, mask 6 gives 3 % 2 + 3 % 3 = 1, which is odd, so the module stays. For (1, 1)
  // the sum is 1 + 1 = 2, which is even, so it flips.
  EXPECT_FALSE(TDataMask::forReference(6).isMasked(1, 3));
  EXPECT_FALSE(TDataMask::forReference(7).isMasked(1, 1));
  EXPECT_THROW(TDataMask::forReference(8), TInvalidArgumentError);
  EXPECT_THROW(TDataMask::forReference(-1), TInvalidArgumentError);
}

// zint symbols drawn with each of the eight masks decode, and the parser reports the mask,
// so every condition agrees with the encoder's.
TEST(BitMatrixParserTest, EachMaskFromAnIndependentEncoder) {
  std::vector<TSymbolJob> jobs;
  for (int mask = 0; mask < 8; ++mask)
    for (int version : {1, 7, 22})
      jobs.push_back({"--mask=" + std::to_string(mask) + " --vers=" + std::to_string(version),
                      "MASK " + std::to_string(mask) + " version " + std::to_string(version)});
  const auto grids = ZintSymbols(jobs);
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(jobs[i].options);
    ASSERT_TRUE(grids[i].has_value());
    TBitMatrix grid = *grids[i];
    const TBitMatrix original = grid.Clone();
    auto parser = TBitMatrixParser::createBitMatrixParser(grid);
    ASSERT_NE(parser, nullptr);
    const auto format = parser->readFormatInformation();
    ASSERT_TRUE(format.has_value());
    // Jobs are queued with the mask in the outer loop and three versions in the inner one. Job 7
    // is thus mask 7 / 3 = 2, drawn as version 7.
    EXPECT_EQ(format->DataMask(), static_cast<int>(i / 3));
    EXPECT_EQ(parser->readCodewords().size(),
              static_cast<size_t>(parser->readVersion()->TotalCodewords()));
    // Has to follow readCodewords, which takes the mask off the grid; the grid equals the clone
    // only if the same mask goes back on.
    parser->remask();
    EXPECT_EQ(grid, original);
    // Decoding starts from the untouched symbol, so its result does not depend on the parser's
    // round trip above.
    TBitMatrix again = original.Clone();
    const auto result = TQRDecoder().decode(again);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text(), jobs[i].data);
  }
}

TEST(BitMatrixParserTest, VersionInformation) {
  const auto grids = ZintSymbols({{"--vers=7", "SEVEN"}, {"--vers=8", "EIGHT"}});
  ASSERT_TRUE(grids[0].has_value() && grids[1].has_value());
  const TBitMatrix& v7 = *grids[0];
  const int d = v7.height();
  auto readVersion = [](TBitMatrix grid) {
    auto parser = TBitMatrixParser::createBitMatrixParser(grid);
    const TVersion* version = parser->readVersion();
    return version == nullptr ? 0 : version->versionNumber();
  };
  EXPECT_EQ(readVersion(v7), 7);
  // The top-right block damaged beyond 3 bits: the bottom-left one still gives the version.
  TBitMatrix damaged = v7.Clone();
  // With d = 45 the block spans columns 34 to 36 and rows 0 to 5. Three flips in column 35 and two
  // in column 34 make five wrong bits out of 18.
  for (int y = 0; y < 3; ++y) damaged.flip(d - 10, y);
  for (int y = 3; y < 5; ++y) damaged.flip(d - 11, y);
  EXPECT_EQ(readVersion(damaged), 7);
  // Both damaged.
  for (int x = 0; x < 3; ++x) damaged.flip(x, d - 10);
  for (int x = 3; x < 5; ++x) damaged.flip(x, d - 11);
  EXPECT_EQ(readVersion(damaged), 0);
  // Version 8's information in a version 7 grid names the wrong size.
  TBitMatrix wrongSize = v7.Clone();
  const TBitMatrix& v8 = *grids[1];
  const int d8 = v8.height();
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 3; ++b) {
      // Replaces both copies, since one left intact would still give version 7. The blocks sit 11
      // modules from the far edge, so column 34 of the 45-module grid takes the bit from column 38
      // of the 49-module one.
      for (auto [x, y, x8, y8] : {std::array<int, 4>{d - 11 + b, a, d8 - 11 + b, a},
                                  std::array<int, 4>{a, d - 11 + b, a, d8 - 11 + b}})
        if (wrongSize.GetBit(x, y) != v8.GetBit(x8, y8)) wrongSize.flip(x, y);
    }
  EXPECT_EQ(readVersion(wrongSize), 0);
  // Versions 1 to 6 carry no version information: any bits there are ignored.
  TBitMatrix v6 = RandomGrid(41, 41, 3);
  // The size alone decides here: (41 - 17) / 4 = 6.
  EXPECT_EQ(readVersion(v6), 6);
}

TEST(BitMatrixParserTest, CodewordWalkAndMirror) {
  const auto grids = ZintSymbols({{"--vers=1 --secure=2", "WALK"}, {"--vers=2", "WALK"}});
  ASSERT_TRUE(grids[0].has_value() && grids[1].has_value());
  for (const auto& [grid, codewords] :
       {std::pair{&*grids[0], size_t{26}}, std::pair{&*grids[1], size_t{44}}}) {
    TBitMatrix copy = grid->Clone();
    EXPECT_EQ(TBitMatrixParser::createBitMatrixParser(copy)->readCodewords().size(), codewords);
  }
  // Reading mirrored equals reading the transpose, and mirroring twice restores the grid.
  TBitMatrix grid = grids[1]->Clone();
  TBitMatrix transposed = Transposed(grid);
  auto parser = TBitMatrixParser::createBitMatrixParser(grid);
  auto transposedParser = TBitMatrixParser::createBitMatrixParser(transposed);
  // Set before the format is read, because it changes which modules that reading visits. The grid
  // itself is not transposed until mirror() is called.
  parser->setMirror(true);
  EXPECT_EQ(*parser->readFormatInformation(), *transposedParser->readFormatInformation());
  parser->mirror();
  EXPECT_EQ(grid, transposed);
  parser->mirror();
  EXPECT_EQ(grid, *grids[1]);
  // Format information that cannot be read gives no codewords and remask does nothing.
  for (unsigned seed = 0;; ++seed) {
    // Noise can happen to lie close enough to a valid format word to be read, so seeds are tried
    // until one fails; only then does the loop reach its break.
    TBitMatrix noise = RandomGrid(25, 25, seed);
    const TBitMatrix original = noise.Clone();
    auto noiseParser = TBitMatrixParser::createBitMatrixParser(noise);
    if (noiseParser->readFormatInformation().has_value()) continue;
    EXPECT_TRUE(noiseParser->readCodewords().empty());
    noiseParser->remask();
    EXPECT_EQ(noise, original);
    break;
  }
}

}  // namespace
}  // namespace quillon
