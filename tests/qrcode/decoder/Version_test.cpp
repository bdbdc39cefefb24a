#include "qrcode/decoder/Version.h"

#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "support/QRSymbols.h"

namespace quillon {
namespace {

using test::QrencodeSymbols;
using test::TSymbolJob;

using test::kLevelNames;
using test::kLevels;

TEST(VersionTest, ProvisionalVersionForDimension) {
  const struct {
    int dimension;
    int version;  // 0: none
  } kCases[] = {{21, 1}, {25, 2}, {177, 40}, {17, 0}, {181, 0}, {22, 0}, {-3, 0}, {23, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dimension);
    const TVersion* version = TVersion::getProvisionalVersionForDimension(c.dimension);
    EXPECT_EQ(version, c.version == 0 ? nullptr : TVersion::getVersionForNumber(c.version));
  }
}

TEST(VersionTest, NumberOutsideRangeRaises) {
  for (int number : {0, 41, -1}) {
    try {
      TVersion::getVersionForNumber(number);
      ADD_FAILURE() << number;
    } catch (const TInvalidArgumentError& e) {
      EXPECT_STREQ(e.what(), "version number needs to be between 1 and 40");
    }
  }
  for (int number = 1; number <= 40; ++number) {
    const TVersion* version = TVersion::getVersionForNumber(number);
    EXPECT_EQ(version->versionNumber(), number);
    EXPECT_EQ(version->DimensionForVersion(), 17 + 4 * number);
    EXPECT_EQ(version->ToString(), std::to_string(number));
  }
}

TEST(VersionTest, DecodeVersionInformationToleratesThreeBits) {
  EXPECT_EQ(TVersion::decodeVersionInformation(0x07C94), TVersion::getVersionForNumber(7));
  EXPECT_EQ(TVersion::decodeVersionInformation(0x07C94 ^ 0x10101),
            TVersion::getVersionForNumber(7));
  EXPECT_EQ(TVersion::decodeVersionInformation(0x07C94 ^ 0x10111), nullptr);
  EXPECT_EQ(TVersion::decodeVersionInformation(0x28C69), TVersion::getVersionForNumber(40));
}

TEST(VersionTest, CodewordCountsAndBlocks) {
  const int kTotals[][2] = {{1, 26}, {2, 44}, {7, 196}, {40, 3706}};
  for (const auto& [number, total] : kTotals)
    EXPECT_EQ(TVersion::getVersionForNumber(number)->TotalCodewords(), total) << number;
  const TVersion::TECBlocks& v40H =
      TVersion::getVersionForNumber(40)->getECBlocksForLevel(TErrorCorrectionLevel::H());
  EXPECT_EQ(v40H.NumBlocks(), 81);
  EXPECT_EQ(v40H.TotalECCodewords(), 2430);
  const TVersion::TECBlocks& v5Q =
      TVersion::getVersionForNumber(5)->getECBlocksForLevel(TErrorCorrectionLevel::Q());
  ASSERT_EQ(v5Q.getECBlocks().size(), 2u);
  EXPECT_EQ(v5Q.ecCodewordsPerBlock(), 18);
  EXPECT_EQ(v5Q.getECBlocks()[0].count(), 2);
  EXPECT_EQ(v5Q.getECBlocks()[0].dataCodewords(), 15);
  EXPECT_EQ(v5Q.getECBlocks()[1].dataCodewords(), 16);
  EXPECT_TRUE(TVersion::getVersionForNumber(1)->alignmentPatternCenters().empty());
  EXPECT_EQ(TVersion::getVersionForNumber(40)->alignmentPatternCenters(),
            (std::vector<int>{6, 30, 58, 86, 114, 142, 170}));
}

// Every level of a version splits the same number of codewords, which is what the function
// pattern leaves free (up to the standard's 0, 3, 4 or 7 remainder bits); the smaller group
// comes first and the groups differ by one data codeword.
TEST(VersionTest, BlocksFillTheModulesTheFunctionPatternLeaves) {
  for (int number = 1; number <= 40; ++number) {
    SCOPED_TRACE(number);
    const TVersion* version = TVersion::getVersionForNumber(number);
    const TBitMatrix pattern = version->buildFunctionPattern();
    ASSERT_EQ(pattern.width(), version->DimensionForVersion());
    int unset = 0;
    for (int y = 0; y < pattern.height(); ++y)
      for (int x = 0; x < pattern.width(); ++x) unset += !pattern.GetBit(x, y);
    const int remainder = unset - 8 * version->TotalCodewords();
    EXPECT_TRUE(remainder == 0 || remainder == 3 || remainder == 4 || remainder == 7) << remainder;
    if (number == 1) {
      EXPECT_EQ(unset, 208);
    }
    if (number == 7) {
      EXPECT_EQ(unset, 1568);
    }
    for (const TErrorCorrectionLevel* level : kLevels) {
      const TVersion::TECBlocks& blocks = version->getECBlocksForLevel(*level);
      int total = 0;
      for (const TVersion::TECB& group : blocks.getECBlocks())
        total += group.count() * (group.dataCodewords() + blocks.ecCodewordsPerBlock());
      EXPECT_EQ(total, version->TotalCodewords()) << level->Name();
      if (blocks.getECBlocks().size() == 2) {
        EXPECT_EQ(blocks.getECBlocks()[1].dataCodewords(),
                  blocks.getECBlocks()[0].dataCodewords() + 1);
      }
    }
  }
}

// True when the 5 x 5 alignment pattern (dark ring, light ring, dark centre) sits at the
// given centre of grid.
bool HasAlignmentPattern(const TBitMatrix& grid, int cx, int cy) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const bool dark = std::max(std::abs(dx), std::abs(dy)) != 1;
      if (grid.GetBit(cx + dx, cy + dy) != dark) return false;
    }
  return true;
}

// The top-right copy of the version information: 6 columns of 3 bits, read as the decoder
// reads them (the first bit read is the most significant).
int ReadTopRightVersionBits(const TBitMatrix& grid) {
  const int d = grid.height();
  int bits = 0;
  for (int j = 5; j >= 0; --j)
    for (int i = d - 9; i >= d - 11; --i) bits = (bits << 1) | grid.GetBit(i, j);
  return bits;
}

int ReadBottomLeftVersionBits(const TBitMatrix& grid) {
  const int d = grid.height();
  int bits = 0;
  for (int i = 5; i >= 0; --i)
    for (int j = d - 9; j >= d - 11; --j) bits = (bits << 1) | grid.GetBit(i, j);
  return bits;
}

// Checks the tables against qrencode: the data capacity of every version and level (the most
// 8-bit bytes that still fit, and one more that does not), the alignment pattern centres and
// both copies of the version information in its symbols.
TEST(VersionTest, TablesMatchAnIndependentEncoder) {
  std::vector<TSymbolJob> jobs;
  std::vector<int> capacities;
  for (int number = 1; number <= 40; ++number) {
    const TVersion* version = TVersion::getVersionForNumber(number);
    for (int l = 0; l < 4; ++l) {
      const TVersion::TECBlocks& blocks = version->getECBlocksForLevel(*kLevels[l]);
      const int dataCodewords = version->TotalCodewords() - blocks.TotalECCodewords();
      const int countBits = number < 10 ? 8 : 16;
      const int capacity = (dataCodewords * 8 - 4 - countBits) / 8;
      capacities.push_back(capacity);
      const std::string options =
          "-8 -v " + std::to_string(number) + " -l " + kLevelNames[l];
      jobs.push_back({options, std::string(capacity, 'a')});
      jobs.push_back({options, std::string(capacity + 1, 'a')});
    }
  }
  const auto grids = QrencodeSymbols(jobs);
  for (int number = 1; number <= 40; ++number) {
    const TVersion* version = TVersion::getVersionForNumber(number);
    const int dimension = version->DimensionForVersion();
    for (int l = 0; l < 4; ++l) {
      SCOPED_TRACE(std::to_string(number) + kLevelNames[l]);
      const size_t job = 2 * (4 * (number - 1) + l);
      ASSERT_TRUE(grids[job].has_value());
      const TBitMatrix& grid = *grids[job];
      ASSERT_EQ(grid.height(), dimension) << "capacity " << capacities[job / 2] << " too large";
      if (grids[job + 1].has_value()) {
        EXPECT_GT(grids[job + 1]->height(), dimension)
            << "capacity " << capacities[job / 2] << " too small";
      }
      const std::vector<int>& centres = version->alignmentPatternCenters();
      const int n = static_cast<int>(centres.size());
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          const bool onFinder = (i == 0 && (j == 0 || j == n - 1)) || (i == n - 1 && j == 0);
          if (!onFinder) {
            EXPECT_TRUE(HasAlignmentPattern(grid, centres[j], centres[i]))
                << centres[j] << "," << centres[i];
          }
        }
      if (number < 7) continue;
      // A copy that differs from the table's code word in even one bit would fall 4 bits
      // away under one of these six disjoint 3-bit flips and decode to nothing.
      for (int copy : {ReadTopRightVersionBits(grid), ReadBottomLeftVersionBits(grid)})
        for (int shift = 0; shift < 18; shift += 3)
          EXPECT_EQ(TVersion::decodeVersionInformation(copy ^ (7 << shift)), version) << shift;
    }
  }
}

}  // namespace
}  // namespace quillon
