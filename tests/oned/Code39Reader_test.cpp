/*
 * Checks the Code 39 reader from whole pictures down to its static helpers. Zint symbols are
 * scanned under combinations of the check character and full ASCII hints, then under distortions.
 * Rows with edited run widths go directly to DecodeRow to fix the limits on quiet zones, gaps and
 * character widths. The last tests call the check character and full ASCII functions on plain
 * strings, without any image.
 */
#include "oned/Code39Reader.h"

#include <gtest/gtest.h>

#include "scan/ScanManager.h"
#include "support/Rows.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::RenderZint;
using test::ScanFirst;
using test::TTestImage;

TEST(Code39Reader, ReadsZintSymbolsUnderItsHints) {
  // Bit flags, so a case can ask for both hints with CHECK | EXTENDED; the combination is an int,
  // which is why the field in Case is one too.
  enum Hints { NONE = 0, CHECK = 1, EXTENDED = 2 };
  struct Case {
    const char* name;
    const char* options;  // -b 8 plain, -b 9 full ASCII; --vers=1 adds the check character
    std::string data;
    int hints;
    std::string text;  // "(nothing)": no symbol
  };
  // Several cases scan the same kind of symbol with and without a hint, to show that the hint
  // alone changes the outcome: "$1AB" is plain text without the extended mode and is refused with
  // it. The NUL case passes an explicit length of 2, since a string built from the bare literal
  // would end at its first character.
  const Case cases[] = {
      {"every character", "-b 8", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", NONE,
       "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"},
      {"check character kept without the hint", "-b 8 --vers=1", "CODE39", NONE, "CODE39W"},
      {"check character verified and removed", "-b 8 --vers=1", "CODE39", CHECK, "CODE39"},
      {"no check character under the hint", "-b 8", "CODE39", CHECK, "(nothing)"},
      {"full ASCII expanded", "-b 9 --esc", "Hello, World!\\x01\\x7f", EXTENDED,
       "Hello, World!\x01\x7f"},
      {"full ASCII pairs as printed", "-b 9", "Ab!", NONE, "A+B/A"},
      {"NUL", "-b 9 --esc", "\\x00a", EXTENDED, std::string("\0a", 2)},
      {"check and full ASCII", "-b 9 --vers=1", "Ab", CHECK | EXTENDED, "Ab"},
      {"a pair that stands for nothing", "-b 8", "$1AB", EXTENDED, "(nothing)"},
      {"the same read plainly", "-b 8", "$1AB", NONE, "$1AB"},
      {"three characters", "-b 8", "A-Z", NONE, "A-Z"},
      {"two are too few", "-b 8", "AB", NONE, "(nothing)"},
  };
  test::TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THintDictionary hints;
    if (c.hints & CHECK) hints.Add(TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT);
    if (c.hints & EXTENDED) hints.Add(TDecodeHintType::USE_CODE_39_EXTENDED_MODE);
    // The hints are passed even when empty, so the cases marked NONE also show that an empty
    // dictionary acts as no hints.
    auto result = ScanFirst(RenderZint(dir, std::string(c.options) + " --scale=1 -w 10", c.data), &hints);
    ASSERT_EQ(result ? result->Text() : "(nothing)", c.text);
    if (!result) continue;
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_39);
    EXPECT_TRUE(result->RawBytes().empty());
    EXPECT_EQ(result->ResultMetaData(), nullptr);
    ASSERT_EQ(result->ResultPoints().size(), 2u);
    // The middle of the start character (12 modules), 10 modules in, at 2 pixels a module.
    EXPECT_FLOAT_EQ(result->ResultPoints()[0]->x(), 2 * (10 + 6));
  }
}

TEST(Code39Reader, ModuleWidthsQuietZonesBlurNoiseAndTurns) {
  test::ExpectReadsUnderDistortions("-b 8", "QUILLON-39", "QUILLON-39");
}

// Zint's row of a Code 39 symbol at 3 pixels a module, with `edit` applied to its runs in
// modules (run 9 is the gap after the start character).
template <typename Edit>
TBitArray EditedRow(Edit edit) {
  // Each character is 9 runs followed by a one-run gap: runs 0 to 8 are the start character, 9 is
  // the gap, and 10 to 18 are the "C". Edits work on these indexes, so one that inserts runs at
  // the front shifts them all.
  std::vector<int> runs = test::ZintRuns("-b 8", "CODE39");
  edit(runs);
  return test::RowOfModules(runs, 3, 30, 30);
}

TEST(Code39Reader, RowsNeedQuietZonesNarrowGapsAndEvenCharacters) {
  const auto none = [](std::vector<int>&) {};
  // A bar `gap` modules before the symbol, or after it.
  const auto barBefore = [](int gap) {
    // The gap is captured by value because the returned lambda outlives the parameter. The bar and
    // its space go in together, which keeps the symbol's first run a bar.
    return [gap](std::vector<int>& runs) { runs.insert(runs.begin(), {1, gap}); };
  };
  const auto barAfter = [](int gap) {
    // The symbol ends on a bar, so here the space comes first and the extra bar last.
    return [gap](std::vector<int>& runs) { runs.insert(runs.end(), {gap, 1}); };
  };
  // With characters of 12 modules, a third is 4, the widest gap that still reads.
  const auto gap = [](int modules) { return [modules](std::vector<int>& runs) { runs[9] = modules; }; };
  // The second character's runs twice as wide.
  const auto wideCharacter = [](std::vector<int>& runs) {
    // Doubling all nine runs keeps the proportions of the "C", so its pattern still matches; only
    // its width, 24 modules beside neighbours of 12, gives it away.
    for (int i = 10; i < 19; ++i) runs[i] *= 2;
  };
  struct Case {
    const char* name;
    TBitArray row;
    bool found;
  };
  // Cutting four runs from the end leaves the stop character with 5 of its 9, so the data has no
  // valid end.
  const Case cases[] = {
      {"as printed", EditedRow(none), true},
      // A quiet zone is two fifths of a character: 12 modules give 4.8.
      {"a bar 5 modules before", EditedRow(barBefore(5)), true},
      {"a bar 4 modules before", EditedRow(barBefore(4)), false},
      {"a bar 5 modules after", EditedRow(barAfter(5)), true},
      {"a bar 4 modules after", EditedRow(barAfter(4)), false},
      // A gap is at most a third of a character.
      {"gap of 4 modules", EditedRow(gap(4)), true},
      {"gap of 5 modules", EditedRow(gap(5)), false},
      {"a character twice as wide", EditedRow(wideCharacter), false},
      {"stop character cut off", EditedRow([](std::vector<int>& runs) { runs.resize(runs.size() - 4); }),
       false},
  };
  TCode39Reader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = reader.DecodeRow(3, c.row, nullptr);
    ASSERT_EQ(result != nullptr, c.found);
    if (result) {
      EXPECT_EQ(result->Text(), "CODE39");
    }
  }
}

TEST(Code39Reader, CheckCharacter) {
  // C, O, D, E, 3 and 9 have the values 12, 24, 13, 14, 3 and 9, which add up to 75; 75 mod 43 is
  // 32, which is "W". With 8 in place of 9 the sum gives 31, or "V", so "CODE38W" fails.
  EXPECT_TRUE(TCode39Reader::verifyCheckCharacter("CODE39W"));
  EXPECT_FALSE(TCode39Reader::verifyCheckCharacter("CODE39V"));
  EXPECT_FALSE(TCode39Reader::verifyCheckCharacter("CODE38W"));
  // "%" is 42, the largest value: 42 + 42 = 84 = 41 mod 43, which is "+".
  EXPECT_TRUE(TCode39Reader::verifyCheckCharacter("%%+"));
  EXPECT_TRUE(TCode39Reader::verifyCheckCharacter("00"));
  // An empty string has no check character to verify, and a lower-case letter is outside the 43
  // characters; both must give false.
  EXPECT_FALSE(TCode39Reader::verifyCheckCharacter(""));
  EXPECT_FALSE(TCode39Reader::verifyCheckCharacter("a0"));
}

TEST(Code39Reader, FullAsciiPairs) {
  struct Case {
    std::string encoded;
    std::optional<std::string> decoded;  // nullopt: refused
  };
  // "$", "%", "/" and "+" each shift the character after them. For example "+A" adds 32 to the
  // letter's code and gives "a", while "/A" subtracts 32 and gives "!". A shift followed by
  // anything without a meaning, or by the end of the text as in "A+", refuses the whole string.
  // Characters outside a pair pass through unchanged.
  const Case cases[] = {
      {"$A", "\x01"},  {"$Z", "\x1A"},   {"%A", "\x1B"},   {"%E", "\x1F"},  {"%F", ";"},
      {"%J", "?"},     {"%K", "["},      {"%O", "_"},      {"%P", "{"},     {"%T", "\x7F"},
      {"%U", std::string(1, '\0')},      {"%V", "@"},      {"%W", "`"},     {"%X", "\x7F"},
      {"%Z", "\x7F"},  {"/A", "!"},      {"/O", "/"},      {"/Z", ":"},     {"/P", std::nullopt},
      {"+A", "a"},     {"+Z", "z"},      {"+1", std::nullopt},             {"$-", std::nullopt},
      {"%1", std::nullopt},              {"A+", std::nullopt},             {"A-B. 9", "A-B. 9"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    // The optional keeps a refusal apart from an empty text: "" must decode to "", not to nullopt.
    EXPECT_EQ(TCode39Reader::decodeExtended(c.encoded), c.decoded);
  }
}

}  // namespace
}  // namespace quillon
