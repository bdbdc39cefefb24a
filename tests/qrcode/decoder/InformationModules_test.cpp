#include "qrcode/decoder/InformationModules.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace quillon {
namespace {

// Every copy's modules are distinct function modules of the version, clear of the finder
// patterns and timing patterns, and the two copies of each kind never share a module.
TEST(InformationModulesTest, CopiesLieInTheFunctionPatternApart) {
  for (int number = 1; number <= 40; ++number) {
    SCOPED_TRACE(number);
    const TVersion& version = *TVersion::getVersionForNumber(number);
    const int dimension = version.DimensionForVersion();
    const TBitMatrix function = version.buildFunctionPattern();
    std::set<std::pair<int, int>> seen;
    const auto check = [&](const TModulePosition& m) {
      ASSERT_TRUE(m.x >= 0 && m.y >= 0 && m.x < dimension && m.y < dimension);
      EXPECT_TRUE(function.GetBit(m.x, m.y));
      EXPECT_TRUE(seen.insert({m.x, m.y}).second) << m.x << "," << m.y;
      EXPECT_TRUE(m.x != 6 && m.y != 6) << m.x << "," << m.y;
    };
    for (int copy = 0; copy < 2; ++copy)
      for (const TModulePosition& m : FormatInformationModules(copy, dimension)) check(m);
    if (number < 7) continue;
    for (int copy = 0; copy < 2; ++copy)
      for (const TModulePosition& m : VersionInformationModules(copy, dimension)) check(m);
  }
}

// The version information of version 7 is 0x07C94; the copies read it most significant bit
// first, and a symbol seen mirrored shows copy 1 where copy 0 was.
TEST(InformationModulesTest, VersionReadFromEitherCopy) {
  const int dimension = 45;
  constexpr int kVersion7 = 0x07C94;
  TBitMatrix grid(dimension);
  const auto modules = VersionInformationModules(1, dimension);
  for (size_t k = 0; k < modules.size(); ++k)
    if ((kVersion7 >> (17 - k)) & 1) grid.SetBit(modules[k].x, modules[k].y, true);
  const auto plain = [&](int x, int y) -> std::optional<bool> { return grid.GetBit(x, y); };
  const auto mirrored = [&](int x, int y) -> std::optional<bool> { return grid.GetBit(y, x); };
  EXPECT_EQ(ReadModuleBits(modules, plain), kVersion7);
  EXPECT_EQ(ReadModuleBits(VersionInformationModules(0, dimension), mirrored), kVersion7);
  EXPECT_EQ(ReadVersionInformation(dimension, 0, plain), TVersion::getVersionForNumber(7));
  // Read as a symbol of 49 modules: version 7 is 4 off, within 4 but not within 3.
  TBitMatrix wider(49);
  const auto at49 = VersionInformationModules(1, 49);
  for (size_t k = 0; k < at49.size(); ++k)
    if ((kVersion7 >> (17 - k)) & 1) wider.SetBit(at49[k].x, at49[k].y, true);
  const auto wide = [&](int x, int y) -> std::optional<bool> { return wider.GetBit(x, y); };
  EXPECT_EQ(ReadVersionInformation(49, 4, wide), TVersion::getVersionForNumber(7));
  EXPECT_EQ(ReadVersionInformation(49, 3, wide), nullptr);
  // A module that cannot be read fails its copy; below version 7 there is nothing to read.
  EXPECT_EQ(ReadVersionInformation(dimension, 0,
                                    [](int, int) -> std::optional<bool> { return std::nullopt; }),
            nullptr);
  EXPECT_EQ(ReadVersionInformation(41, 100, plain), nullptr);
}

}  // namespace
}  // namespace quillon
