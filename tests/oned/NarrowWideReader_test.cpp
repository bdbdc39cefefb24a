#include "oned/NarrowWideReader.h"

#include <gtest/gtest.h>

#include <random>

#include "oned/CodaBarReader.h"
#include "oned/Code39Reader.h"
#include "support/Rows.h"

namespace quillon {
namespace {

TEST(NarrowWideReader, PatternSplitsBarsAndSpacesApart) {
  struct Case {
    const char* name;
    std::vector<int> widths;
    bool spacesMixed;
    int pattern;  // -1: refused
  };
  const Case cases[] = {
      // Code 39 "*": N W N N W N W N N.
      {"2:1", {3, 6, 3, 3, 6, 3, 6, 3, 3}, true, 0b010010100},
      {"3:1", {2, 6, 2, 2, 6, 2, 6, 2, 2}, true, 0b010010100},
      // The threshold made every bar a pixel wider and every space a pixel narrower, so a
      // narrow bar is nearly as wide as a wide space: each colour is split on its own.
      {"bars grown", {4, 5, 4, 2, 7, 2, 7, 2, 4}, true, 0b010010100},
      {"spaces grown", {2, 7, 2, 4, 5, 4, 5, 4, 2}, true, 0b010010100},
      // Code 39 "$": every bar narrow, three wide spaces.
      {"bars all narrow", {3, 6, 3, 6, 3, 6, 3, 3, 3}, true, 0b010101000},
      {"spaces must be mixed", {3, 3, 6, 3, 6, 3, 3, 3, 3}, true, -1},
      // Spaces 10 and 9 on either side of the midpoint, less than a quarter apart.
      {"no clear split", {6, 10, 6, 9, 12, 6, 12, 12, 6}, true, -1},
      // Codabar "A": n n w w n w n; its bars must be mixed, its spaces need not.
      {"Codabar", {3, 3, 6, 6, 3, 6, 3}, false, 0b0011010},
      {"Codabar, spaces all narrow", {6, 3, 3, 3, 6, 3, 6}, false, 0b1000101},
      {"Codabar, bars alike", {3, 3, 3, 6, 3, 6, 3}, false, -1},
      {"huge runs", {1 << 24, 1 << 25, 1 << 24, 1 << 24, 1 << 25, 1 << 24, 1 << 25, 1 << 24, 1 << 24},
       true, 0b010010100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TNarrowWideReader::narrowWidePattern(c.widths, c.spacesMixed), c.pattern);
  }
}

// Rows of narrow and wide runs at random, between quiet zones, in the proportions of real
// symbols: nothing is read, or a text of the symbology's characters and length.
TEST(NarrowWideReader, RandomRowsGiveNothingOrWellFormedText) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> coin(0, 2);
  std::uniform_int_distribution<int> narrowPixels(1, 4);
  std::uniform_int_distribution<int> count(20, 400);
  TCode39Reader code39;
  TCodaBarReader codabar;
  THintDictionary startEnd;
  startEnd.Add(TDecodeHintType::RETURN_CODABAR_START_END);
  for (int n = 0; n < 3000; ++n) {
    const int narrow = narrowPixels(random);
    std::vector<int> runs;
    for (int k = count(random); k > 0; --k)
      runs.push_back(coin(random) == 0 ? narrow * (2 + n % 2) : narrow);
    const TBitArray row = test::RowOfRuns(runs, narrow * 10 * (n % 3), narrow * 10 * (n % 2));
    const auto expectWellFormed = [&](const TReadResult* result, std::string_view alphabet,
                                      size_t minLength) {
      if (!result) return;
      SCOPED_TRACE(result->Text());
      EXPECT_GE(result->Text().size(), minLength);
      EXPECT_EQ(result->Text().find_first_not_of(alphabet), std::string::npos);
      for (const auto& p : result->ResultPoints()) {
        EXPECT_GE(p->x(), 0);
        EXPECT_LT(p->x(), row.Size());
      }
    };
    expectWellFormed(code39.DecodeRow(n, row, nullptr).get(), TCode39Reader::ALPHABET_STRING, 3);
    const auto withEnds = codabar.DecodeRow(n, row, &startEnd);
    expectWellFormed(withEnds.get(), "0123456789-$:/.+ABCD", 6);
    if (withEnds) {
      const std::string& text = withEnds->Text();
      EXPECT_EQ(text.substr(1, text.size() - 2).find_first_of("ABCD"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace quillon
