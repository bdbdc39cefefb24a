/*
 * Checks UPC-E reading along three paths: whole images drawn by zint and scanned through
 * ScanFirst, the bare expansion to UPC-A, and hand-built pixel rows given straight to TUPCEReader.
 * The image tests look at text, metadata, result points, margins and format hints. The rows from
 * UpceRow supply symbols with contradictory parities or a damaged end guard, which a regular
 * encoder does not draw. Where a table's expected string is empty, nothing may be read or
 * converted.
 */
#include "oned/UPCEReader.h"

#include <gtest/gtest.h>

#include "oned/MultiFormatUPCEANReader.h"
#include "scan/ScanManager.h"
#include "support/Rows.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::RenderZint;
using test::ScanFirst;
using test::TTestImage;

// A missing map and a missing key both give "(none)", so absence compares like a value. An entry
// that is present must hold a string, since std::get throws on another type.
std::string Metadata(const TReadResult& result, TResultMetadataType key) {
  if (!result.ResultMetaData()) return "(none)";
  auto it = result.ResultMetaData()->find(key);
  return it == result.ResultMetaData()->end() ? "(none)" : std::get<std::string>(it->second);
}

// The last of the six digits decides where the zeros go; the table covers 0 to 4, and 6 and 9 for
// the rule that 5 to 9 share. For 0654322 the final 2 gives 0 65 2 0000 432, whose check digit 6
// ends both the text 06543226 and the UPC-A number 065200004326.
TEST(UPCEReader, ReadsBothNumberSystemsEveryZeroRuleAndSupplements) {
  struct Case {
    const char* name;
    std::string data;  // zint's input: number system and six digits, add-on after "+"
    std::string text;
    std::string upca;
    std::string extension;
  };
  const Case cases[] = {
      {"last digit 0", "0123450", "01234505", "012000003455", "(none)"},
      {"last digit 2", "0654322", "06543226", "065200004326", "(none)"},
      {"last digit 3", "0123453", "01234531", "012300000451", "(none)"},
      {"last digit 4", "0123454", "01234543", "012340000053", "(none)"},
      {"last digit 6", "0123456", "01234565", "012345000065", "(none)"},
      {"number system 1", "1123456", "11234562", "112345000062", "(none)"},
      {"number system 1, all nines", "1999999", "19999999", "199999000099", "(none)"},
      {"all zeros", "0000000", "00000000", "000000000000", "(none)"},
      {"with 2 digits", "0123456+12", "01234565", "012345000065", "12"},
      {"with 5 digits", "1654321+52495", "16543214", "165100004324", "52495"},
  };
  test::TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = ScanFirst(RenderZint(dir, "-b 37 --scale=1.5", c.data));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text(), c.text);
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::UPC_E);
    EXPECT_EQ(Metadata(*result, TResultMetadataType::UPC_A_EXPANSION), c.upca);
    EXPECT_EQ(Metadata(*result, TResultMetadataType::UPC_EAN_EXTENSION), c.extension);
    // An add-on contributes two points besides the symbol's own two.
    EXPECT_EQ(result->ResultPoints().size(), c.extension == "(none)" ? 2u : 4u);
  }
}

TEST(UPCEReader, ModuleWidthsQuietZonesBlurNoiseAndTurns) {
  test::ExpectReadsUnderDistortions("-b 37", "1654321", "16543214");
  // White for the start guard's width (3 modules) before it and for the end guard's width
  // (6 modules) after it, ending inside the row; zint's margins are modules on each side.
  struct Margin {
    const char* options;
    bool found;
  };
  test::TTempDir dir;
  // Three modules satisfy the start guard but not the end guard. At 6 the white needed after the
  // symbol runs right up to the image edge; 7 leaves one module over.
  for (const Margin& m : {Margin{"", false}, Margin{"-w 3", false}, Margin{"-w 6", false},
                          Margin{"-w 7", true}}) {
    SCOPED_TRACE(m.options);
    const TTestImage image = RenderZint(
        dir, std::string("-b 37 --scale=1.5 --noquietzones --notext ") + m.options, "0123456");
    EXPECT_EQ(ScanFirst(image) != nullptr, m.found);
  }
}

TEST(UPCEReader, PossibleFormats) {
  test::TTempDir dir;
  const TTestImage upce = RenderZint(dir, "-b 37 --scale=1.5", "0123456");
  const TTestImage upca = RenderZint(dir, "-b 34 --scale=1.5", "01234567890");
  struct Case {
    const char* name;
    // Held by reference, so both images must outlive the table.
    const TTestImage& image;
    TBarcodeFormatList formats;
    std::string text;  // empty: nothing found
  };
  // The hints are not symmetrical: UPC-A also admits a UPC-E symbol, with its eight-digit text
  // unchanged, but UPC-E does not admit a UPC-A symbol.
  const Case cases[] = {
      {"UPC-E only", upce, {TBarcodeFormat::UPC_E}, "01234565"},
      {"all linear", upce, {TBarcodeFormat::ALL_1D}, "01234565"},
      {"EAN-13 only", upce, {TBarcodeFormat::EAN_13}, ""},
      {"UPC-A only", upce, {TBarcodeFormat::UPC_A}, "01234565"},
      {"UPC-A symbol, UPC-E only", upca, {TBarcodeFormat::UPC_E}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THintDictionary hints;
    hints.Add(TDecodeHintType::POSSIBLE_FORMATS, c.formats);
    auto result = ScanFirst(c.image, &hints);
    ASSERT_EQ(result != nullptr, !c.text.empty());
    if (result) {
      EXPECT_EQ(result->Text(), c.text);
    }
  }
}

TEST(UPCEReader, ExpansionToUpcA) {
  struct Case {
    const char* upce;
    const char* upca;
  };
  // The last digit is carried over, not recomputed: 01234515 keeps its 5, although 01210000345
  // would need check digit 4. Seven or nine characters, or a letter among the digits, give an
  // empty string.
  const Case cases[] = {
      {"01234505", "012000003455"}, {"01234515", "012100003455"}, {"01234525", "012200003455"},
      {"01234535", "012300000455"}, {"01234545", "012340000055"}, {"01234555", "012345000055"},
      {"11234595", "112345000095"}, {"0123456", ""},              {"012345678", ""},
      {"0123A565", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upce);
    EXPECT_EQ(TUPCEReader::convertUPCEtoUPCA(c.upce), c.upca);
  }
}

// A UPC-E row: start guard, six digits of the given parities (L odd, G even), end guard,
// at 2 pixels a module with `trailing` pixels of white after it.
TBitArray UpceRow(const std::string& digits, const std::string& parities,
                  const std::vector<int>& endGuard = {1, 1, 1, 1, 1, 1}, int trailing = 20) {
  std::vector<int> modules = {1, 1, 1};
  for (size_t i = 0; i < 6; ++i) {
    // Entries 0 to 9 are the L patterns and 10 to 19 the G patterns, so a 7 of parity G is entry
    // 17. Four widths per digit keep the colours in step, so the end guard begins with a space.
    const auto& p = TUPCEANReader::DIGIT_PATTERNS_LG[digits[i] - '0' + (parities[i] == 'G' ? 10 : 0)];
    modules.insert(modules.end(), p.begin(), p.end());
  }
  modules.insert(modules.end(), endGuard.begin(), endGuard.end());
  return test::RowOfModules(modules, 2, 20, trailing);
}

// Parities GGLLGL stand for check digit 2 in number system 0, but 0123456 needs 5, so that row
// must fail although each digit is readable. The last row has 10 pixels of white after it, 5
// modules, where the end guard's width asks for 12.
TEST(UPCEReader, RowsParitiesCheckDigitAndEndGuard) {
  TUPCEReader reader;
  struct Case {
    const char* name;
    TBitArray row;
    std::string text;  // empty: nothing read
  };
  // 123456 in number system 0 has check digit 5: parities GLLGGL; in number system 1 check
  // digit 2, the complement of GGLLGL: LLGGLG.
  const Case cases[] = {
      {"number system 0", UpceRow("123456", "GLLGGL"), "01234565"},
      {"number system 1", UpceRow("123456", "LLGGLG"), "11234562"},
      {"parities of another check digit", UpceRow("123456", "GGLLGL"), ""},
      {"parities in no table", UpceRow("123456", "LLLLLL"), ""},
      {"wide space in the end guard", UpceRow("123456", "GLLGGL", {2, 1, 1, 1, 1, 1}), ""},
      {"end guard cut short", UpceRow("123456", "GLLGGL", {1, 1, 1, 1}), ""},
      {"no quiet zone after", UpceRow("123456", "GLLGGL", {1, 1, 1, 1, 1, 1}, 10), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = reader.DecodeRow(7, c.row, nullptr);
    ASSERT_EQ(result != nullptr, !c.text.empty());
    if (!result) continue;
    EXPECT_EQ(result->Text(), c.text);
    ASSERT_EQ(result->ResultPoints().size(), 2u);
    // The middles of the start and end guards.
    EXPECT_FLOAT_EQ(result->ResultPoints()[0]->x(), 20 + 3);
    // The end guard starts at pixel 20 + 45 * 2 = 110 and is 12 pixels wide, which puts its middle
    // at 116.
    EXPECT_FLOAT_EQ(result->ResultPoints()[1]->x(), 20 + (3 + 42) * 2 + 6);
    // The points take their y from the row number passed to DecodeRow.
    EXPECT_FLOAT_EQ(result->ResultPoints()[1]->y(), 7);
  }
}

}  // namespace
}  // namespace quillon
