/*
 * Tests the PDF417 and MicroPDF417 decoders on codewords alone, with no image or edge finding
 * involved. ZintModules turns zint's dump into strings of modules, CodewordAt looks up 17 of them
 * at a time, and PDF417Grid or MicroCodewords strips the patterns around the data. The resulting
 * list, in row order and with its error correction, goes to DecodePDF417 or DecodeMicroPDF417,
 * sometimes after codewords are changed or set to -1 for an erasure. Tests of single message rules
 * skip error correction and call DecodeMessage on codewords written by hand.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pdf417/PDF417Codewords.h"
#include "pdf417/PDF417Symbol.h"
#include "pdf417/PDF417Tables.h"
#include "support/TestImages.h"
#include "MicroSizes.h"

namespace quillon::pdf417 {
namespace {

// The module rows of zint's --dump for args and data, one string of '0'/'1' per row.
std::vector<std::string> ZintModules(const std::string& args, const std::string& data) {
  std::string dump;
  // EXPECT and not ASSERT, because a fatal assertion can only return from a void function.
  EXPECT_EQ(test::RunCommand("zint " + args + " --dump -d " + test::ShellQuote(data), &dump), 0)
      << args;
  std::vector<std::string> rows;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    std::string bits;
    for (char c : line) {
      if (c == ' ') continue;
      const int v = std::stoi(std::string(1, c), nullptr, 16);
      // Each hex digit is four modules, the highest bit leftmost, so A becomes 1010. A row's
      // string is therefore a multiple of four long and can run past the last real module.
      for (int b = 3; b >= 0; --b) bits += (v >> b) & 1 ? '1' : '0';
    }
    if (!bits.empty()) rows.push_back(bits);
  }
  return rows;
}

TCodeword CodewordAt(const std::string& row, size_t at) {
  // Past the end of the row this gives a default TCodeword; PDF417Grid's loop counts on its value
  // being negative.
  if (at + 17 > row.size()) return {};
  return CodewordOfPattern(static_cast<uint32_t>(std::stoul(row.substr(at, 17), nullptr, 2)));
}

// A PDF417 symbol's codewords read straight from zint's modules, and its EC level from the
// left row indicator.
struct TGrid {
  std::vector<int> codewords;
  int ecLevel = -1;
  int columns = 0;
};

TGrid PDF417Grid(const std::vector<std::string>& rows, bool compact) {
  TGrid grid;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<TCodeword> row;
    // Starts behind the 17 modules of the start pattern. The stop pattern is no codeword and ends
    // the loop in a full symbol; in a compact one too few modules are left after the data.
    for (size_t at = 17; CodewordAt(rows[r], at).value >= 0; at += 17)
      row.push_back(CodewordAt(rows[r], at));
    // A full symbol has a row indicator on both sides, a compact one only on the left.
    const size_t data = row.size() - (compact ? 1 : 2);
    grid.columns = static_cast<int>(data);
    // The second row's left indicator carries the level as three times its value plus a remainder
    // from the row count: 13 gives 13 / 3 = 4.
    if (r == 1) grid.ecLevel = row[0].value % 30 / 3;
    // Index 0 is the left indicator. The length codeword and the error correction stay in the
    // list, as the decoder needs both.
    for (size_t c = 1; c <= data; ++c) grid.codewords.push_back(row[c].value);
  }
  return grid;
}

std::optional<TDecodedSymbol> ReadZintPDF417(const std::string& args, const std::string& data) {
  const bool compact = args.find("PDF417COMP") != std::string::npos;
  const TGrid grid = PDF417Grid(ZintModules(args, data), compact);
  return DecodePDF417(grid.codewords, grid.ecLevel, nullptr);
}

struct Case {
  const char* name;
  std::string args;
  std::string data;
  std::string text;
};

// Binary input without an ECI is expected back as the code points of the same numbers, so byte E9
// becomes U+00E9 in the UTF-8 text.
TEST(PDF417Decoder, ReadsZintSymbolsExactly) {
  const Case kCases[] = {
      {"upper text", "-b PDF417", "HELLO WORLD", "HELLO WORLD"},
      {"sub-mode latches and shifts", "-b PDF417", "aBcD 12;x@Y ~Z\tq#", "aBcD 12;x@Y ~Z\tq#"},
      {"punctuation latch", "-b PDF417", "a;<>@[]_`~!,:-.$/\"|*()?{}'b", "a;<>@[]_`~!,:-.$/\"|*()?{}'b"},
      {"numeric with leading zeros", "-b PDF417", "000123456789012345678901234567890123456789012345",
       "000123456789012345678901234567890123456789012345"},
      {"numeric between text", "-b PDF417", "ab1234567890123456789CD", "ab1234567890123456789CD"},
      {"byte 901 with a remainder", "-b PDF417 --binary", "\xe9\xe8\x01\x02\xff\x80\x7f",
       "\u00e9\u00e8\x01\x02\u00ff\u0080\x7f"},
      {"byte 924 in sixes", "-b PDF417 --binary", "\xe9\xe8\x01\x02\xff\x80\x90\x91\x92\x93\x94\x95",
       "\u00e9\u00e8\x01\x02\u00ff\u0080\u0090\u0091\u0092\u0093\u0094\u0095"},
      {"byte shift in text", "-b PDF417 --binary", "ABCDEF\xe9GHIJKL", "ABCDEF\u00e9GHIJKL"},
      {"ECI", "-b PDF417 --eci=9", "\u03b1\u03b2\u03b3", "\u03b1\u03b2\u03b3"},
      {"ECI mid-message keeps the sub-mode", "-b PDF417 --eci=9 --seg1=7,ABC\u0436", "ab\u03b1",
       "ab\u03b1ABC\u0436"},
      {"one column", "-b PDF417 --cols=1", "ONE COLUMN 1", "ONE COLUMN 1"},
      {"thirty columns", "-b PDF417 --cols=30", std::string(200, '7'), std::string(200, '7')},
      {"ninety rows", "-b PDF417 --cols=1 --rows=90", "TALL", "TALL"},
      {"compact", "-b PDF417COMP --cols=4", "Compact symbol 123", "Compact symbol 123"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto symbol = ReadZintPDF417(c.args, c.data);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->message.text, c.text);
    // The modules come undamaged from the encoder, so a correction here would mean that the
    // codewords were extracted wrongly.
    EXPECT_EQ(symbol->corrected, 0);
  }
}

TEST(PDF417Decoder, EveryErrorCorrectionLevel) {
  for (int level = 0; level <= 8; ++level) {
    SCOPED_TRACE(level);
    // Level 8 adds 512 error-correction codewords; 12 columns hold them in 43 rows, well within
    // the limit of 90.
    const std::string args = "-b PDF417 --cols=12 --secure=" + std::to_string(level);
    const auto symbol = ReadZintPDF417(args, "Level " + std::to_string(level));
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->message.text, "Level " + std::to_string(level));
  }
}

TEST(PDF417Decoder, ErasuresAndErrorsUpToTheLevel) {
  const TGrid grid = PDF417Grid(ZintModules("-b PDF417 --cols=6 --secure=4", "ERASURES 0123456789 and errors"), false);
  // Level 4 has 2^5 = 32 error-correction codewords. An error uses up two of them and an erasure
  // one, so 9 errors with 12 erasures cost 30.
  const int numEC = 32;
  // 2e + f <= 30 corrects; at the code's full reach (2e + f = 32) nothing is left to check the
  // correction, so there is no result.
  struct Case { int errors, erasures; bool reads; };
  for (const Case& c : {Case{0, 30, true}, Case{15, 0, true}, Case{7, 16, true}, Case{9, 12, true},
                        Case{0, 32, false}, Case{16, 0, false}, Case{8, 16, false}}) {
    SCOPED_TRACE(std::to_string(c.errors) + " errors, " + std::to_string(c.erasures) + " erasures");
    std::vector<int> damaged = grid.codewords;
    // The step of 7 spreads the damage over the symbol, and the modulo wraps it round at the end.
    for (int i = 0; i < c.erasures; ++i) damaged[(i * 7) % damaged.size()] = -1;
    for (int i = 0; i < c.errors; ++i) {
      int& v = damaged[(i * 7 + 3) % damaged.size()];
      // Adding 1 modulo 929 gives a different but valid codeword, 928 becoming 0, so the decoder
      // has to find the place itself.
      v = (v < 0 ? 0 : v + 1) % 929;
    }
    ASSERT_LE(2 * c.errors + c.erasures, numEC);
    const auto symbol = DecodePDF417(damaged, grid.ecLevel, nullptr);
    ASSERT_EQ(symbol.has_value(), c.reads);
    if (symbol) {
      EXPECT_EQ(symbol->message.text, "ERASURES 0123456789 and errors");
    }
  }
  std::vector<int> beyond = grid.codewords;
  // Seventeen errors would cost 34 of the 32 available. Failing is allowed here and so is the
  // right text; only a wrong message fails the test.
  for (int i = 0; i < 17; ++i) beyond[(i * 5 + 1) % beyond.size()] = (beyond[(i * 5 + 1) % beyond.size()] + 1) % 929;
  const auto symbol = DecodePDF417(beyond, grid.ecLevel, nullptr);
  if (symbol) {
    EXPECT_EQ(symbol->message.text, "ERASURES 0123456789 and errors");
  }
}

TEST(PDF417Decoder, MacroFieldsFromZint) {
  // zint counts segments from 1 and the control block from 0, so segment 1 of 3 is expected as
  // index 0. Only segment 3 of 3 carries the last-segment mark.
  const auto first = ReadZintPDF417("-b PDF417 --structapp=1,3,123456", "PART ONE");
  ASSERT_TRUE(first && first->message.macro);
  EXPECT_EQ(first->message.text, "PART ONE");
  EXPECT_EQ(first->message.macro->segmentIndex, 0);
  EXPECT_EQ(first->message.macro->fileId, "123456");
  EXPECT_EQ(first->message.macro->segmentCount, 3);
  EXPECT_FALSE(first->message.macro->lastSegment);
  const auto last = ReadZintPDF417("-b PDF417 --structapp=3,3,123456", "PART THREE");
  ASSERT_TRUE(last && last->message.macro);
  EXPECT_EQ(last->message.macro->segmentIndex, 2);
  EXPECT_TRUE(last->message.macro->lastSegment);
}

TEST(PDF417Decoder, MessageEdges) {
  // Hand-made codewords for what the encoders do not make.
  struct Edge {
    const char* name;
    std::vector<int> codewords;  // without the length codeword
    std::optional<std::string> text;
  };
  // A text codeword packs two values as 30 * first + second. In 27 * 30 + 0 the 27 latches lower
  // case and the 0 is 'a'; 29 * 30 + 3 then shifts to punctuation for '@' alone, so the next pair
  // 1, 2 is "bc". The packed group fails because 900^5 - 1 is about 5.9e14, above the 2.8e14 that
  // six bytes can hold.
  const Edge kEdges[] = {
      {"numeric group without its leading 1", {902, 50}, std::nullopt},
      {"numeric group of zeros", {902, 0, 0}, std::nullopt},
      {"byte above 255 in a remainder", {901, 256}, std::nullopt},
      {"packed group beyond 6 bytes", {924, 899, 899, 899, 899, 899}, std::nullopt},
      {"reserved codeword", {1, 910}, std::nullopt},
      {"unassigned ECI", {927, 899, 1}, std::nullopt},
      {"macro terminator outside a control block", {1, 922}, std::nullopt},
      {"shift to punctuation, back to lower", {27 * 30 + 0, 29 * 30 + 3, 1 * 30 + 2}, "a@bc"},
      {"lower shift to alpha", {27 * 30 + 0, 27 * 30 + 1, 2 * 30 + 29}, "aBc"},
      {"latch resets the sub-mode", {27 * 30 + 0, 900, 0 * 30 + 29}, "aA"},
  };
  for (const auto& e : kEdges) {
    SCOPED_TRACE(e.name);
    // The length codeword counts itself, hence the 1 added.
    std::vector<int> codewords{static_cast<int>(e.codewords.size()) + 1};
    codewords.insert(codewords.end(), e.codewords.begin(), e.codewords.end());
    const auto message = DecodeMessage(codewords, 1, nullptr);
    // Compares presence first, so a refused message is told apart from an empty text.
    ASSERT_EQ(message.has_value(), e.text.has_value());
    if (message) {
      EXPECT_EQ(message->text, *e.text);
    }
  }
}

TEST(PDF417Decoder, LongNumericRunIsLinear) {
  // 900 numeric codewords: 60 full groups, decoded without quadratic big-number work.
  std::vector<int> codewords{0, 902};
  for (int g = 0; g < 60; ++g) {
    codewords.push_back(5);  // 5 * 900^14 is 1.1e42: the group's leading 1
    for (int k = 1; k < 15; ++k) codewords.push_back(k * 61 % 900);
  }
  const auto message = DecodeMessage(codewords, 1, nullptr);
  ASSERT_TRUE(message);
  // Each group is a number of 43 digits whose leading 1 is dropped, which leaves 42: 60 * 42 =
  // 2520, above the bound of 2400.
  EXPECT_GT(message->text.size(), 60u * 40);
}

// The codewords of zint's MicroPDF417 symbol of data at the size, row by row.
std::vector<int> MicroCodewords(const TMicroSize& size, const std::string& data) {
  const auto rows = ZintModules("-b MICROPDF417 --cols=" + std::to_string(size.columns), data);
  // zint is told only the columns and picks the rows from the data's length, so the text must be
  // one that leads to this size.
  EXPECT_EQ(static_cast<int>(rows.size()), size.rows);
  std::vector<int> codewords;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    // Skips the left row address pattern, 10 modules wide. The centre pattern is as wide and comes
    // before the second of three columns or the third of four, so codewords start at 10, 37, 54 or
    // at 10, 27, 54, 71.
    size_t at = 10;
    for (int c = 0; c < size.columns; ++c) {
      if (size.columns == 3 && c == 1) at += 10;
      if (size.columns == 4 && c == 2) at += 10;
      const TCodeword cw = CodewordAt(rows[r], at);
      // Clusters advance by one each row from the size's own first cluster, so a wrong offset or
      // size shows up here.
      EXPECT_EQ(cw.cluster, (size.firstCluster + r) % 3);
      codewords.push_back(cw.value);
      at += 17;
    }
  }
  return codewords;
}

TEST(MicroPDF417Decoder, EverySizeFromZint) {
  int sizeIndex = 0;
  for (const TMicroSize& size : kMicroSizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    const std::string data(test::kShortestTextOfEachMicroSize[sizeIndex], 'M');
    // The index selects the entry in both tables, which must keep the same order. It advances only
    // here, after data has been built from it.
    const auto symbol = DecodeMicroPDF417(MicroCodewords(size, data), sizeIndex++, nullptr);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->message.text, data);
  }
}

TEST(MicroPDF417Decoder, SmallerSizeReadAsLarger) {
  // 1x20 and 1x24 have 8 error-correction codewords each: a 1x20 symbol with 4 rows erased
  // before it is a 1x24 codeword, its first rows zeros. A 1x24 symbol whose first row is lost
  // still reads.
  const int k1x20 = 3, k1x24 = 4;
  ASSERT_EQ(kMicroSizes[k1x20].ecCodewords, kMicroSizes[k1x24].ecCodewords);
  const std::string short20(test::kShortestTextOfEachMicroSize[k1x20], 'M');
  // Four erasures are within reach of 8 error-correction codewords, so correction alone would not
  // turn the padded list away.
  std::vector<int> padded(4, -1);
  for (int v : MicroCodewords(kMicroSizes[k1x20], short20)) padded.push_back(v);
  EXPECT_FALSE(DecodeMicroPDF417(padded, k1x24, nullptr));
  const std::string short24(test::kShortestTextOfEachMicroSize[k1x24], 'M');
  std::vector<int> lost = MicroCodewords(kMicroSizes[k1x24], short24);
  lost[0] = -1;
  const auto symbol = DecodeMicroPDF417(lost, k1x24, nullptr);
  ASSERT_TRUE(symbol);
  EXPECT_EQ(symbol->message.text, short24);
}

}  // namespace
}  // namespace quillon::pdf417
