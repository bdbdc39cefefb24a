/*
 * Checks the Code 93 reader at three levels: whole scans of zint renderings, its static steps on
 * their own, and DecodeRow on hand-built rows. The scans go through TScanManager, so choosing a
 * reader and finding a row take part in them too. Runs and SymbolRow work in the opposite
 * direction to the reader, turning 9-bit character patterns into a pixel row, which allows symbols
 * with no text or no final bar.
 */
#include "oned/Code93Reader.h"

#include <gtest/gtest.h>

#include "scan/ScanManager.h"
#include "support/Rows.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::RenderZint;

std::unique_ptr<TReadResult> Scan(const test::TTestImage& image) {
  TScanManager manager;
  return manager.Scan(image.view());
}

TEST(Code93Reader, ReadsZintSymbolsWithFullAscii) {
  struct Case {
    const char* name;
    std::string data;  // zint input with --esc escapes
    std::string text;
  };
  // In this source "\\x01" hands zint the four characters \x01, which --esc turns into one byte.
  // The NUL text is built with an explicit length, since a plain literal would stop at the NUL.
  const Case cases[] = {
      {"basic set", "CODE-93. $/+%", "CODE-93. $/+%"},
      {"lower case and punctuation", "Hello, World!", "Hello, World!"},
      {"colon, semicolon and control", "a:b;c\\x01~", std::string("a:b;c\x01~")},
      {"upper punctuation", "[\\\\]^_@`<=>?{|}\\x7f", "[\\]^_@`<=>?{|}\x7f"},
      {"NUL", "\\x00x", std::string("\0x", 2)},
  };
  test::TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = Scan(RenderZint(dir, "-b 25 --esc --scale=1.5 -w 10", c.data));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text(), c.text);
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_93);
    EXPECT_TRUE(result->RawBytes().empty());
    EXPECT_EQ(result->ResultMetaData(), nullptr);
    // The start character covers pixels 30 to 57. The expected x is worked out in integers, so 87
    // / 2 gives 43, not 43.5.
    ASSERT_EQ(result->ResultPoints().size(), 2u);
    // The middle of the start character, 10 modules of quiet zone in, at 3 pixels a module.
    EXPECT_FLOAT_EQ(result->ResultPoints()[0]->x(), (10 * 3 + 19 * 3) / 2);
  }
}

TEST(Code93Reader, ReadsModuleWidthsTwoToFiveUprightAndUpsideDown) {
  test::TTempDir dir;
  for (int module = 2; module <= 5; ++module) {
    for (const char* whitespace : {"-w 10", "-w 0"}) {
      SCOPED_TRACE(testing::Message() << module << " px " << whitespace);
      // The scale is half the module width in pixels: 2 pixels need scale 1, 5 pixels need 2.5.
      const test::TTestImage image = RenderZint(
          dir, "-b 25 --scale=" + std::to_string(module / 2.0) + " " + whitespace, "QUILLON-93");
      for (const test::TTestImage& turned : {image, test::Rotated180(image)}) {
        auto result = Scan(turned);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Text(), "QUILLON-93");
      }
    }
  }
}

TEST(Code93Reader, WidthsToPatternRoundsToWholeModules) {
  // "0" is 1 3 1 1 1 2 modules.
  EXPECT_EQ(TCode93Reader::widthsToPattern({10, 30, 10, 10, 10, 20}), 0x114);
  // 90 pixels over 9 modules make 10 a module, so 12, 28 and 19 round to 1, 3 and 2. With bars as
  // ones and spaces as zeros that is 100010100, or 0x114.
  EXPECT_EQ(TCode93Reader::widthsToPattern({12, 28, 10, 10, 11, 19}), 0x114);
  // The runs add up to 25 pixels, so the last one comes to 20 * 9 / 25 = 7.2 modules.
  EXPECT_EQ(TCode93Reader::widthsToPattern({1, 1, 1, 1, 1, 20}), -1);       // 7 modules
  EXPECT_EQ(TCode93Reader::widthsToPattern({1, 10, 10, 10, 10, 10}), -1);   // below 1 module
}

TEST(Code93Reader, CheckCharacters) {
  // "TEST93" with its check characters "+" and "6" ("TEST93+6").
  EXPECT_TRUE(TCode93Reader::verifyCheckCharacters("TEST93+6"));
  EXPECT_FALSE(TCode93Reader::verifyCheckCharacters("TEST93+7"));
  EXPECT_FALSE(TCode93Reader::verifyCheckCharacters("TEST94+6"));
  // The first check character takes part in the second sum.
  EXPECT_FALSE(TCode93Reader::verifyCheckCharacters("TEST93-6"));
  // With no text before them both check sums are 0, which is the character "0". The pair passes
  // here, so DecodeRow has to refuse the empty text itself, as RowsEdgeCases expects.
  EXPECT_TRUE(TCode93Reader::verifyCheckCharacters("00"));
}

TEST(Code93Reader, ShiftPairs) {
  struct Case {
    std::string encoded;
    std::string decoded;  // empty: the pair is refused
  };
  // Since an empty result means refusal, the NUL case needs a one-character string; the literal
  // "\0" would convert to an empty one. "Ad" is refused because nothing follows its shift.
  const Case cases[] = {
      {"aA", "\x01"},   {"aZ", "\x1A"},  {"bA", "\x1B"},  {"bE", "\x1F"}, {"bF", ";"},
      {"bJ", "?"},      {"bK", "["},     {"bO", "_"},     {"bP", "{"},    {"bT", "\x7F"},
      {"bU", std::string(1, '\0')},      {"bV", "@"},     {"bW", "`"},    {"bX", ""},
      {"cA", "!"},      {"cO", "/"},     {"cZ", ":"},     {"cP", ""},     {"dA", "a"},
      {"dZ", "z"},      {"d1", ""},      {"AdB", "Ab"},   {"Ad", ""},     {"A-B", "A-B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(TCode93Reader::expandShifts(c.encoded), c.decoded);
  }
}

// Rows built from character patterns, for symbols an encoder does not make.
std::vector<int> Runs(int pattern) {
  std::vector<int> runs;
  // A pattern must have bit 8 set, or the first run pushed would be 0 wide. 0x15E is 101011110 and
  // gives the runs 1 1 1 1 4 1.
  bool bar = true;
  int run = 0;
  for (int bit = 8; bit >= 0; --bit) {
    const bool isBar = ((pattern >> bit) & 1) != 0;
    if (isBar != bar) {
      runs.push_back(run);
      run = 0;
      bar = isBar;
    }
    ++run;
  }
  runs.push_back(run);
  return runs;
}

TBitArray SymbolRow(const std::vector<int>& patterns, bool finalBar, int leading) {
  std::vector<int> modules;
  for (int p : patterns) {
    const std::vector<int> runs = Runs(p);
    modules.insert(modules.end(), runs.begin(), runs.end());
  }
  if (finalBar) modules.push_back(1);
  // Without the final bar there is no trailing white either, so the row ends with the stop
  // character's own last space.
  return test::RowOfModules(modules, 3, leading, finalBar ? 30 : 0);
}

TEST(Code93Reader, RowsEdgeCases) {
  const int start = 0x15E;  // "*"
  const int zero = 0x114;   // "0"
  TCode93Reader reader;
  // "0" with its check characters "0" and "0", at the row's left edge.
  auto result = reader.DecodeRow(5, SymbolRow({start, zero, zero, zero, start}, true, 0), nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), "0");
  EXPECT_FLOAT_EQ(result->ResultPoints()[0]->y(), 5);
  // Only the check characters: an empty text.
  EXPECT_EQ(reader.DecodeRow(5, SymbolRow({start, zero, zero, start}, true, 30), nullptr), nullptr);
  // The stop character ends the row: no final bar.
  EXPECT_EQ(reader.DecodeRow(5, SymbolRow({start, zero, zero, zero, start}, false, 30), nullptr),
            nullptr);
}

}  // namespace
}  // namespace quillon
