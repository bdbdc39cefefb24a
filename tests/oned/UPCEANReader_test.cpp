/*
 * Tests the reading of retail symbols (EAN-13, EAN-8, UPC-A) and their two- and five-digit
 * supplements at two levels. The upper level renders symbols with zint and sends them through
 * TScanManager, checking text, format, metadata and points for upright, upside-down, turned and
 * spoiled images. The lower level builds single rows from module widths and calls the row readers,
 * the guard search, the check digit, the price text and the country table directly. The rendered
 * symbols of the fixture are made once and shared by its tests, which only read them.
 */
#include "oned/UPCEANReader.h"

#include <gtest/gtest.h>

#include <map>

#include "scan/ScanManager.h"
#include "oned/EAN13Reader.h"
#include "oned/UPCEANExtension5Support.h"
#include "oned/UPCEANExtensionSupport.h"
#include "support/Rows.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::TTestImage;

// A new manager for each call, so no state of one scan can influence the next. The defaults mean
// any format, no hints and no pass skipped.
std::unique_ptr<TReadResult> Scan(const TTestImage& image, TBarcodeFormat format = TBarcodeFormat::AUTO,
                                  const THintDictionary* hints = nullptr,
                                  TScanPassSet skipped = {}) {
  TScanManager manager(format, hints, skipped);
  return manager.Scan(image.view());
}

// Null both when the result has no metadata at all and when this key is absent. The pointer leads
// into the result's own map, so the result must outlive it.
const TMetadataValue* Metadata(const TReadResult& result, TResultMetadataType key) {
  if (!result.ResultMetaData()) return nullptr;
  auto it = result.ResultMetaData()->find(key);
  return it == result.ResultMetaData()->end() ? nullptr : &it->second;
}

std::string Text(const TReadResult& result, TResultMetadataType key) {
  const TMetadataValue* value = Metadata(result, key);
  // Only for keys whose value is a string: std::get throws on another type, which is why the
  // integers ISSUE_NUMBER and ORIENTATION are read through Metadata instead. "(none)" keeps an
  // absent entry apart from an empty string.
  return value ? std::get<std::string>(*value) : "(none)";
}

struct TRetailCase {
  const char* name;
  const char* barcodeType;
  std::string data;  // zint's input, add-on after "+"
  // The text as read, with the check digit that zint appends. For 590123412345 the digits weighted
  // 1, 3, 1, 3 and so on sum to 83, so a 7 completes it to 90.
  std::string text;
  TBarcodeFormat format;
  std::string extension;  // empty: none
  std::string country;    // "(none)": no metadata
  // A number, not text: the supplement "05" gives 5.
  int issueNumber;        // -1: none
  std::string price;      // "(none)": no metadata
};

// The names serve as keys of the image map and are used by the tests below to pick a symbol, so
// they must stay unique. In the price the literal is split after the last hex escape because the
// escape would otherwise take the following 0 as one more hex digit.
const TRetailCase kRetail[] = {
    {"EAN-13", "13", "590123412345", "5901234123457", TBarcodeFormat::EAN_13, "", "PL", -1, "(none)"},
    {"EAN-13 + 2", "13", "590123412345+12", "5901234123457", TBarcodeFormat::EAN_13, "12", "PL", 12,
     "(none)"},
    {"EAN-13 + 5", "13", "590123412345+52495", "5901234123457", TBarcodeFormat::EAN_13, "52495",
     "PL", -1, "$24.95"},
    {"EAN-8", "13", "9638507", "96385074", TBarcodeFormat::EAN_8, "", "(none)", -1, "(none)"},
    {"EAN-8 + 2", "13", "9638507+05", "96385074", TBarcodeFormat::EAN_8, "05", "(none)", 5, "(none)"},
    {"EAN-8 + 5", "13", "9638507+12345", "96385074", TBarcodeFormat::EAN_8, "12345", "(none)", -1,
     "23.45"},
    {"UPC-A", "34", "01234567890", "012345678905", TBarcodeFormat::UPC_A, "", "US/CA", -1, "(none)"},
    {"UPC-A + 2", "34", "03600029145+34", "036000291452", TBarcodeFormat::UPC_A, "34", "US/CA", 34,
     "(none)"},
    {"UPC-A + 5", "34", "01234567890+00099", "012345678905", TBarcodeFormat::UPC_A, "00099", "US/CA",
     -1, "\xEF\xBF\xA1" "0.99"},
    {"UPC-A + 5 without price", "34", "01234567890+90000", "012345678905", TBarcodeFormat::UPC_A,
     "90000", "US/CA", -1, "(none)"},
    {"EAN-13 + 5 used", "13", "400638133393+99990", "4006381333931", TBarcodeFormat::EAN_13,
     "99990", "DE", -1, "Used"},
    {"EAN-13 from New Zealand", "13", "942123456789", "9421234567892", TBarcodeFormat::EAN_13, "",
     "NZ", -1, "(none)"},
};

// Every retail symbol rendered once by zint at 3 pixels a module, with its quiet zones.
class RetailSymbols : public testing::Test {
 protected:
  // Runs once before the first test of the fixture, so zint is started once per symbol and not
  // once per symbol and test.
  static void SetUpTestSuite() {
    dir_ = new test::TTempDir;
    images_ = new std::map<std::string, TTestImage>;
    for (const TRetailCase& c : kRetail)
      (*images_)[c.name] =
          test::RenderZint(*dir_, std::string("-b ") + c.barcodeType + " --scale=1.5", c.data);
  }
  static void TearDownTestSuite() {
    delete images_;
    delete dir_;
  }
  // An unknown name makes at() throw instead of quietly yielding an empty image. The reference is
  // valid until TearDownTestSuite.
  static const TTestImage& Image(const char* name) { return images_->at(name); }

  // What must hold whichever way up the symbol was read. Point positions are left to the callers
  // because they depend on the direction.
  static void ExpectRetail(const TReadResult& result, const TRetailCase& c) {
    EXPECT_EQ(result.Text(), c.text);
    EXPECT_EQ(result.BarcodeFormat(), c.format);
    EXPECT_TRUE(result.RawBytes().empty());
    EXPECT_EQ(Text(result, TResultMetadataType::POSSIBLE_COUNTRY), c.country);
    EXPECT_EQ(Text(result, TResultMetadataType::SUGGESTED_PRICE), c.price);
    const TMetadataValue* issue = Metadata(result, TResultMetadataType::ISSUE_NUMBER);
    EXPECT_EQ(issue ? std::get<int>(*issue) : -1, c.issueNumber);
    EXPECT_EQ(Text(result, TResultMetadataType::UPC_EAN_EXTENSION),
              c.extension.empty() ? "(none)" : c.extension);
    // Two points for the main symbol and two more for a supplement.
    EXPECT_EQ(result.ResultPoints().size(), c.extension.empty() ? 2u : 4u);
  }

  // Pointers, so that nothing is created or rendered before SetUpTestSuite runs.
  static test::TTempDir* dir_;
  static std::map<std::string, TTestImage>* images_;
};

test::TTempDir* RetailSymbols::dir_ = nullptr;
std::map<std::string, TTestImage>* RetailSymbols::images_ = nullptr;

TEST_F(RetailSymbols, ReadsEveryKindWithItsSupplementAndCountry) {
  for (const TRetailCase& c : kRetail) {
    SCOPED_TRACE(c.name);
    auto result = Scan(Image(c.name));
    ASSERT_NE(result, nullptr);
    ExpectRetail(*result, c);
    const TResultPoints& points = result->ResultPoints();
    // A linear reading comes from one row, so its points share one y.
    for (const auto& p : points) EXPECT_EQ(p->y(), points[0]->y());
    // Left to right: start guard, end guard, then the supplement's start and end.
    for (size_t i = 1; i < points.size(); ++i) EXPECT_LT(points[i - 1]->x(), points[i]->x());
  }
}

TEST_F(RetailSymbols, UpsideDownMirrorsOnlyTheMainSymbolsPoints) {
  for (const TRetailCase& c : kRetail) {
    SCOPED_TRACE(c.name);
    auto upright = Scan(Image(c.name));
    // Half a turn keeps the rows horizontal, so the symbol is found by reading a row backwards,
    // and the result carries no ORIENTATION entry.
    const TTestImage turned = test::Rotated180(Image(c.name));
    auto result = Scan(turned);
    ASSERT_NE(result, nullptr);
    ASSERT_NE(upright, nullptr);
    ExpectRetail(*result, c);
    EXPECT_EQ(Metadata(*result, TResultMetadataType::ORIENTATION), nullptr);
    const TResultPoints& points = result->ResultPoints();
    for (size_t i = 0; i < points.size(); ++i) {
      // The supplement's points stay in the coordinates of the reversed row, which holds
      // the upright symbol.
      const float expected = i < 2 ? turned.width - 1 - upright->ResultPoints()[i]->x()
                                   : upright->ResultPoints()[i]->x();
      EXPECT_NEAR(points[i]->x(), expected, 1.0) << i;
    }
  }
}

TEST_F(RetailSymbols, PossibleFormatsDecideBetweenEan13AndUpcA) {
  struct Case {
    const char* name;
    const char* symbol;
    std::vector<TBarcodeFormat> formats;
    std::string text;  // empty: nothing found
    TBarcodeFormat format;
  };
  // A UPC-A symbol is an EAN-13 with a leading 0. The 0 is dropped and UPC_A reported unless
  // EAN-13 is the only format asked for, which keeps all 13 digits. In the other direction, asking
  // for UPC-A alone still returns a symbol with leading 5, as EAN_13 with its full text.
  const Case cases[] = {
      {"leading 0 without hints", "UPC-A", {}, "012345678905", TBarcodeFormat::UPC_A},
      {"leading 0, EAN-13 only", "UPC-A", {TBarcodeFormat::EAN_13}, "0012345678905",
       TBarcodeFormat::EAN_13},
      {"leading 0, UPC-A only", "UPC-A", {TBarcodeFormat::UPC_A}, "012345678905",
       TBarcodeFormat::UPC_A},
      {"leading 0, all linear", "UPC-A", {TBarcodeFormat::ALL_1D}, "012345678905",
       TBarcodeFormat::UPC_A},
      {"leading 0, EAN-13 and UPC-A", "UPC-A", {TBarcodeFormat::EAN_13, TBarcodeFormat::UPC_A},
       "012345678905", TBarcodeFormat::UPC_A},
      {"leading 0, UPC-E only", "UPC-A", {TBarcodeFormat::UPC_E}, "", TBarcodeFormat::AUTO},
      {"leading 5, UPC-A only", "EAN-13", {TBarcodeFormat::UPC_A}, "5901234123457",
       TBarcodeFormat::EAN_13},
      {"EAN-13, EAN-8 only", "EAN-13", {TBarcodeFormat::EAN_8}, "", TBarcodeFormat::AUTO},
      {"EAN-8, EAN-8 only", "EAN-8", {TBarcodeFormat::EAN_8}, "96385074", TBarcodeFormat::EAN_8},
      {"EAN-8, EAN-13 only", "EAN-8", {TBarcodeFormat::EAN_13}, "", TBarcodeFormat::AUTO},
      {"EAN-13, Code 128 only", "EAN-13", {TBarcodeFormat::CODE_128}, "", TBarcodeFormat::AUTO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THintDictionary hints;
    // An empty list means that the hint is absent, not that it is present without formats.
    if (!c.formats.empty()) hints.Add(TDecodeHintType::POSSIBLE_FORMATS, c.formats);
    auto result = Scan(Image(c.symbol), TBarcodeFormat::AUTO, &hints);
    ASSERT_EQ(result != nullptr, !c.text.empty());
    if (!result) continue;
    EXPECT_EQ(result->Text(), c.text);
    EXPECT_EQ(result->BarcodeFormat(), c.format);
    // The country is that of the 13-digit text, for EAN-13 and UPC-A alike.
    const std::string country = c.format == TBarcodeFormat::EAN_8 ? "(none)"
                                : c.text[0] == '5'                ? "PL"
                                                                  : "US/CA";
    EXPECT_EQ(Text(*result, TResultMetadataType::POSSIBLE_COUNTRY), country);
  }
}

TEST_F(RetailSymbols, AllowedEanExtensions) {
  struct Case {
    const char* symbol;
    std::vector<int> allowed;
    bool found;
  };
  // The hint rejects a symbol whose supplement has a length not listed, main symbol included. A
  // symbol without a supplement is still found, as plain EAN-13 with {5} shows, and an empty list
  // admits no supplement at all.
  const Case cases[] = {
      {"EAN-13 + 2", {5}, false}, {"EAN-13 + 2", {2}, true},   {"EAN-13 + 2", {2, 5}, true},
      {"EAN-13 + 5", {5}, true},  {"EAN-13 + 5", {2}, false},  {"EAN-13", {5}, true},
      {"UPC-A + 2", {5}, false},  {"EAN-8 + 2", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.symbol << " " << testing::PrintToString(c.allowed));
    THintDictionary hints;
    hints.Add(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, c.allowed);
    EXPECT_EQ(Scan(Image(c.symbol), TBarcodeFormat::AUTO, &hints) != nullptr, c.found);
  }
}

TEST(RetailReaders, ModuleWidthsQuietZonesBlurNoiseAndTurns) {
  test::TTempDir dir;
  // Zint draws 2 pixels a module at scale 1, so half the wanted width is the scale: 5 pixels need
  // 2.5.
  for (int module = 2; module <= 5; ++module) {
    SCOPED_TRACE(testing::Message() << module << " px");
    const TTestImage image = test::RenderZint(
        dir, "-b 13 --scale=" + std::to_string(module / 2.0), "400638133393+52495");
    auto result = Scan(image);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text(), "4006381333931");
    EXPECT_EQ(Text(*result, TResultMetadataType::UPC_EAN_EXTENSION), "52495");
  }
  // Zint's own quiet zones removed: a start guard needs white for its own width before it,
  // and the end guard white for its width that ends inside the row.
  struct Case {
    const char* options;
    bool found;
  };
  // The guards are 3 modules wide. With a margin of 3 the end guard's white would reach exactly to
  // the row's edge and so not end inside it; the fourth module makes the difference.
  const Case margins[] = {
      {"--noquietzones", false}, {"--noquietzones -w 3", false}, {"--noquietzones -w 4", true}};
  for (const Case& c : margins) {
    SCOPED_TRACE(c.options);
    const TTestImage image =
        test::RenderZint(dir, std::string("-b 13 --scale=1.5 ") + c.options, "400638133393");
    EXPECT_EQ(Scan(image) != nullptr, c.found);
  }

  const TTestImage image = test::RenderZint(dir, "-b 13 --scale=1.5", "400638133393+12");
  for (const TTestImage& spoiled : {test::BoxBlurred(image, 1), test::WithNoise(image, 40, 3),
                                    test::WithNoise(test::BoxBlurred(image, 1), 25, 5)}) {
    auto result = Scan(spoiled);
    ASSERT_NE(result, nullptr);
    // Only the main text is required of a spoiled image; whether the supplement survives is not
    // checked.
    EXPECT_EQ(result->Text(), "4006381333931");
  }

  const TTestImage turned = test::RenderZint(dir, "-b 13 --scale=1.5 --rotate=90", "400638133393+12");
  // The last argument names passes to skip. Without them and without TRY_HARDER, a symbol on its
  // side stays unread.
  EXPECT_EQ(Scan(turned, TBarcodeFormat::AUTO, nullptr, ScanPassesNamed("linear")), nullptr);
  ASSERT_NE(Scan(turned), nullptr);  // the further linear passes read any angle
  THintDictionary hints;
  hints.Add(TDecodeHintType::TRY_HARDER);
  auto result = Scan(turned, TBarcodeFormat::AUTO, &hints);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), "4006381333931");
  // TRY_HARDER also reads the turned image, and that reading records its turn, unlike an
  // upside-down one.
  EXPECT_EQ(std::get<int>(*Metadata(*result, TResultMetadataType::ORIENTATION)), 270);
  EXPECT_EQ(Text(*result, TResultMetadataType::UPC_EAN_EXTENSION), "12");
  // Upright coordinates: all four points in one column, top to bottom.
  const TResultPoints& points = result->ResultPoints();
  ASSERT_EQ(points.size(), 4u);
  for (size_t i = 1; i < points.size(); ++i) {
    EXPECT_EQ(points[i]->x(), points[0]->x());
    EXPECT_LT(points[i - 1]->y(), points[i]->y());
  }
}

TEST(UPCEANReader, CheckDigit) {
  // The first twelve digits, weighted 1 and 3 in turn, sum to 89, so 1 is the only right last
  // digit. In the eight-digit code the weights begin with 3: 86 and the final 4 make 90.
  // Non-digits and the empty string are refused instead of being summed.
  EXPECT_TRUE(TUPCEANReader::checkStandardUPCEANChecksum("4006381333931"));
  EXPECT_FALSE(TUPCEANReader::checkStandardUPCEANChecksum("4006381333932"));
  EXPECT_FALSE(TUPCEANReader::checkStandardUPCEANChecksum("400638133393A"));
  EXPECT_FALSE(TUPCEANReader::checkStandardUPCEANChecksum("40063813339-1"));
  EXPECT_FALSE(TUPCEANReader::checkStandardUPCEANChecksum(""));
  EXPECT_TRUE(TUPCEANReader::checkStandardUPCEANChecksum("96385074"));
}

TEST(UPCEANReader, PriceText) {
  struct Case {
    const char* raw;
    std::string price;
  };
  // Normally the first digit chooses the currency sign and the other four are hundredths: 52495 is
  // $ and 2495, hence $24.95, while 30105 has no sign and keeps the zero in 1.05. 90000, 99991 and
  // 99990 have fixed meanings that must be tested before this rule, yet 91234 follows it.
  const Case cases[] = {
      {"52495", "$24.95"},  {"00099", "\xEF\xBF\xA1" "0.99"}, {"12345", "23.45"},
      {"90000", ""},        {"99991", "0.00"},                {"99990", "Used"},
      {"91234", "12.34"},   {"50000", "$0.00"},               {"59999", "$99.99"},
      {"30105", "1.05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(TUPCEANExtension5Support::priceText(c.raw), c.price);
  }
}

// Modules of UPC/EAN digits, space first; `even` selects the G (reversed) set.
std::vector<int> Digit(int d, bool even) {
  // The table holds the ten L patterns first and the ten G patterns after them, so `d` must be 0
  // to 9. A pattern is four runs, 7 modules together.
  const auto& p = TUPCEANReader::DIGIT_PATTERNS_LG[d + (even ? 10 : 0)];
  return {p[0], p[1], p[2], p[3]};
}

// A supplement row (start, digits with the given parities, separators), 10 modules of white
// before it, at 3 pixels a module; `cut` digits are left off the end.
TBitArray SupplementRow(const std::string& digits, const std::string& parities, int cut = 0) {
  // The start pattern is bar 1, space 1, bar 2. Digits begin with a space and end with a bar, and
  // a separator is a space and a bar, so the widths can simply be appended and the colours keep
  // alternating.
  std::vector<int> modules = {1, 1, 2};
  // Adding `cut` to the index avoids subtracting it from the unsigned size, which would wrap
  // around if `cut` were larger.
  for (size_t i = 0; i + cut < digits.size(); ++i) {
    if (i > 0) modules.insert(modules.end(), {1, 1});
    const std::vector<int> d = Digit(digits[i] - '0', parities[i] == 'G');
    modules.insert(modules.end(), d.begin(), d.end());
  }
  // A cut row gets no white after it: it ends with the last bar drawn, as if the image stopped
  // there.
  return test::RowOfModules(modules, 3, 30, cut > 0 ? 0 : 30);
}

TEST(UPCEANExtensionSupport, TwoDigitParityIsTheValueModuloFour) {
  TUPCEANExtensionSupport support;
  // LL stands for 0 and GL for 2, so the digits of 34 are legible in both rows but only GL agrees
  // with their value.
  EXPECT_EQ(support.decodeRow(4, SupplementRow("34", "LL"), 0), nullptr);  // 34 mod 4 = 2
  auto result = support.decodeRow(4, SupplementRow("34", "GL"), 0);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), "34");
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::UPC_EAN_EXTENSION);
  EXPECT_EQ(std::get<int>(*Metadata(*result, TResultMetadataType::ISSUE_NUMBER)), 34);
  // The middle of the start pattern and the end of the last digit.
  ASSERT_EQ(result->ResultPoints().size(), 2u);
  // The start pattern is 4 modules, so its middle is 2 modules or 6 pixels after the white: 36.
  // Start, digit, separator and digit make 20 modules, which puts the end at 90.
  EXPECT_FLOAT_EQ(result->ResultPoints()[0]->x(), 30 + 2 * 3);
  EXPECT_FLOAT_EQ(result->ResultPoints()[1]->x(), 30 + (4 + 7 + 2 + 7) * 3);
  EXPECT_FLOAT_EQ(result->ResultPoints()[0]->y(), 4);
}

TEST(UPCEANExtensionSupport, FiveDigitsFirstThenTwoOnTheSameStart) {
  TUPCEANExtensionSupport support;
  // 52495 has check digit 1 ((3 x 14 + 9 x 11) mod 10), parities GLGLL.
  auto five = support.decodeRow(4, SupplementRow("52495", "GLGLL"), 0);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->Text(), "52495");
  // One changed parity spoils the five digits, and the first two do not stand in for them: 52 mod
  // 4 = 0 asks for LL, but they are drawn GL.
  EXPECT_EQ(support.decodeRow(4, SupplementRow("52495", "GLGLG"), 0), nullptr);
  // The row ends after four of five digits: "12" (parities LL) reads as two digits only
  // with paper after it, not with the other digits' bars running on.
  EXPECT_EQ(support.decodeRow(4, SupplementRow("12345", "LLGGL", 1), 0), nullptr);
  // Leaving off three digits ends the row right at the last bar of "12". The end of the row is
  // accepted there, where further bars were not.
  auto two = support.decodeRow(4, SupplementRow("12345", "LLGGL", 3), 0);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->Text(), "12");
}

// A supplement lies 7 to 12 modules after its symbol: bars further off belong to the next
// symbol on the label.
TEST(UPCEANExtensionSupport, FarBarsAreNoSupplement) {
  TUPCEANExtensionSupport support;
  const TBitArray row = SupplementRow("34", "GL");  // the start 30 pixels (10 modules) in
  EXPECT_NE(support.decodeRow(4, row, 0), nullptr);
  // 60 pixels are 20 modules, which moves the same bars from 10 to 30 modules after the symbol's
  // end at 0.
  TBitArray far(row.Size() + 60);
  for (int x = 0; x < row.Size(); ++x) far.SetBit(x + 60, row.GetBit(x));
  EXPECT_EQ(support.decodeRow(4, far, 0), nullptr);  // 30 modules off
}

// A full EAN-13 row: first digit 0 means six L digits; `firstEven` spoils that.
TBitArray Ean13Row(const std::string& digits, bool firstEven) {
  // `digits` must hold all 13. The first one is not drawn, since it exists only in the parities of
  // the next six. The whole row is 3 + 42 + 5 + 42 + 3 = 95 modules.
  std::vector<int> modules = {1, 1, 1};
  for (int i = 1; i <= 6; ++i) {
    const std::vector<int> d = Digit(digits[i] - '0', i == 1 && firstEven);
    modules.insert(modules.end(), d.begin(), d.end());
  }
  modules.insert(modules.end(), {1, 1, 1, 1, 1});
  // The right half uses the L widths as well. The middle guard has five runs, from space to space,
  // so these digits start with a bar and come out in opposite colours.
  for (int i = 7; i <= 12; ++i) {
    const std::vector<int> d = Digit(digits[i] - '0', false);
    modules.insert(modules.end(), d.begin(), d.end());
  }
  modules.insert(modules.end(), {1, 1, 1});
  // The edge guard begins with a bar and every digit and guard keeps the colours alternating.
  return test::RowOfModules(modules, 2, 22, 22);
}

TEST(EAN13Reader, FirstDigitComesFromTheParityPattern) {
  TEAN13Reader reader;
  auto result = reader.DecodeRow(9, Ean13Row("0012345678905", false), nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), "0012345678905");
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::EAN_13);  // UPC-A is the multi reader's call
  // GLLLLL (32) is no first digit's pattern.
  EXPECT_EQ(reader.DecodeRow(9, Ean13Row("0012345678905", true), nullptr), nullptr);
}

TEST(UPCEANReader, StartGuardNeedsItsOwnWidthOfWhiteBeforeIt) {
  // A guard at x = 2, 3 pixels wide: whiteFrom is -1, so it is skipped for the next one.
  const TBitArray row = test::RowOfRuns({1, 1, 1, 10, 1, 1, 1}, 2, 5);
  const auto range = TUPCEANReader::findStartGuardPattern(row);
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->start, 2 + 3 + 10);
  EXPECT_EQ(range->end, 2 + 3 + 10 + 3);
  // The limit from both sides: with 2 white pixels before a guard of 3 there is none to find, with
  // 3 the white begins exactly at pixel 0 and is enough.
  EXPECT_FALSE(TUPCEANReader::findStartGuardPattern(test::RowOfRuns({1, 1, 1}, 2, 5)).has_value());
  EXPECT_TRUE(TUPCEANReader::findStartGuardPattern(test::RowOfRuns({1, 1, 1}, 3, 5)).has_value());
}

TEST(EANManufacturerOrgSupport, CountryPrefixes) {
  struct Case {
    const char* code;
    const char* country;
  };
  // The first three digits decide. Many cases sit at or just past the edge of a range: 019 is
  // still US/CA and 020 nothing, 139 belongs to US/CA and 140 to nobody. A code too short for a
  // prefix or not starting with digits gives an empty string.
  const Case cases[] = {
      {"0001234567895", "US/CA"}, {"0191234567895", "US/CA"}, {"0201234567895", ""},
      {"0301234567895", "US"},    {"1391234567895", "US/CA"}, {"1401234567895", ""},
      {"3801234567895", "BG"},    {"3811234567895", ""},      {"3831234567895", "SI"},
      {"4761234567895", "AZ"},    {"9401234567895", "NZ"},    {"9491234567895", "NZ"},
      {"9501234567895", ""},      {"9581234567895", "MO"},    {"9771234567895", ""},
      {"5401234567895", "BE/LU"}, {"7751234567895", "PE"},    {"7851234567895", "PE"},
      {"4951234567895", "JP"},    {"12", ""},                 {"x12345", ""},
  };
  const TEANManufacturerOrgSupport support;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(support.lookupCountryIdentifier(c.code), c.country);
    EXPECT_EQ(support.lookupCountryIdentifier(c.code), c.country);  // the table does not grow
  }
  const auto ranges = TEANManufacturerOrgSupport::ranges();
  ASSERT_EQ(ranges.size(), 106u);
  // The ranges must ascend without touching or overlapping in a shared prefix, so that a prefix
  // belongs to one range at most. A range of a single prefix has first equal to last.
  for (size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_LE(ranges[i].first, ranges[i].last);
    if (i > 0) {
      EXPECT_LT(ranges[i - 1].last, ranges[i].first) << i;
    }
  }
}

}  // namespace
}  // namespace quillon
