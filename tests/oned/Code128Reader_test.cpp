#include "oned/Code128Reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "scan/ScanManager.h"
#include "support/Rows.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::RenderZint;
using test::ScanFirst;
using test::TTestImage;

std::vector<int> Values(const TByteArray& raw) { return std::vector<int>(raw.begin(), raw.end()); }

struct TSymbolCase {
  const char* name;
  const char* barcodeType;  // zint's -b
  std::string data;         // zint's input, with --esc escapes
  std::string text;         // as read without hints
  std::vector<int> raw;     // symbol values zint chooses
};

const TSymbolCase kSymbols[] = {
    {"code set A", "20", "ABC\\tDEF", "ABC\tDEF", {103, 33, 34, 35, 73, 36, 37, 38, 33, 106}},
    {"code set B", "20", "abc", "abc", {104, 65, 66, 67, 90, 106}},
    {"code set C", "20", "1234567890", "1234567890", {105, 12, 34, 56, 78, 90, 85, 106}},
    {"B to C and back", "20", "ab1234cd", "ab1234cd",
     {104, 65, 66, 99, 12, 34, 100, 67, 68, 60, 106}},
    {"shift from B into A", "20", "a\\tb", "a\tb", {104, 65, 98, 73, 66, 24, 106}},
    {"shift from A into B", "20", "A\\x01b", "A\x01" "b", {103, 33, 65, 98, 66, 0, 106}},
    {"one FNC4", "20", "Z\xC3\xBCrich", "Z\xC3\xBCrich", {104, 58, 100, 92, 82, 73, 67, 72, 74, 106}},
    {"latched FNC4", "20", "\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C",
     "\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C", {104, 100, 100, 32, 41, 46, 53, 60, 87, 106}},
    {"latched FNC4 with one plain character", "20", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" "1",
     "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" "1",
     {104, 100, 100, 73, 73, 73, 73, 73, 100, 17, 92, 106}},
    {"GS1-128", "16 --gs1", "[10]AB12[01]09501101530003", "10AB12\x1D" "0109501101530003",
     {104, 102, 17, 16, 33, 34, 99, 12, 102, 1, 9, 50, 11, 1, 53, 0, 3, 63, 106}},
};

// Every symbol rendered once, at 3 pixels a module with a quiet zone of 10 modules.
class Code128Symbols : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TTempDir;
    images_ = new std::map<std::string, TTestImage>;
    for (const TSymbolCase& c : kSymbols)
      (*images_)[c.name] = RenderZint(*dir_, std::string("-b ") + c.barcodeType +
                                                 " --esc --scale=1.5 -w 10", c.data);
  }
  static void TearDownTestSuite() {
    delete images_;
    delete dir_;
  }
  static const TTestImage& Image(const TSymbolCase& c) { return images_->at(c.name); }

  static test::TTempDir* dir_;
  static std::map<std::string, TTestImage>* images_;
};

test::TTempDir* Code128Symbols::dir_ = nullptr;
std::map<std::string, TTestImage>* Code128Symbols::images_ = nullptr;

TEST_F(Code128Symbols, ReadsEveryCodeSetShiftAndFunction) {
  for (const TSymbolCase& c : kSymbols) {
    SCOPED_TRACE(c.name);
    auto result = ScanFirst(Image(c));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text(), c.text);
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_128);
    EXPECT_EQ(Values(result->RawBytes()), c.raw);
    EXPECT_EQ(result->ResultMetaData(), nullptr);
    // Points: the middle of the start pattern (after 10 modules of quiet zone) and of the
    // stop pattern, on the middle row.
    const TResultPoints& points = result->ResultPoints();
    ASSERT_EQ(points.size(), 2u);
    const float module = 3;
    EXPECT_FLOAT_EQ(points[0]->x(), 10 * module + 5.5f * module);
    const int symbolModules = 11 * static_cast<int>(c.raw.size()) + 2;
    EXPECT_NEAR(points[1]->x(), (10 + symbolModules - 13) * module + 5.5f * module, 0.01);
    EXPECT_EQ(points[0]->y(), Image(c).height / 2);
    EXPECT_EQ(points[1]->y(), points[0]->y());
  }
}

TEST_F(Code128Symbols, AssumeGs1MarksTheFirstFnc1AndSeparatesWithTheLaterOnes) {
  const TSymbolCase& gs1 = kSymbols[std::size(kSymbols) - 1];
  THintDictionary hints;
  hints.Add(TDecodeHintType::ASSUME_GS1);
  auto result = ScanFirst(Image(gs1), &hints);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), "]C110AB12\x1D" "0109501101530003");
}

TEST_F(Code128Symbols, ReadsUpsideDownSymbolsInTheReversedRow) {
  for (const TSymbolCase& c : kSymbols) {
    SCOPED_TRACE(c.name);
    auto upright = ScanFirst(Image(c));
    const TTestImage turned = test::Rotated180(Image(c));
    auto result = ScanFirst(turned);
    ASSERT_NE(result, nullptr);
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(result->Text(), c.text);
    EXPECT_EQ(result->ResultMetaData(), nullptr);
    // The points are those of the turned image: the start lies on the right.
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(result->ResultPoints()[i]->x(), turned.width - 1 - upright->ResultPoints()[i]->x(),
                  1.0);
    EXPECT_GT(result->ResultPoints()[0]->x(), result->ResultPoints()[1]->x());
  }
}

TEST(Code128Reader, ReadsModuleWidthsTwoToFiveWithAndWithoutQuietZones) {
  test::TTempDir dir;
  for (int module = 2; module <= 5; ++module) {
    for (const char* whitespace : {"-w 10", "-w 0"}) {
      SCOPED_TRACE(testing::Message() << module << " px " << whitespace);
      const TTestImage image = RenderZint(
          dir, "-b 20 --scale=" + std::to_string(module / 2.0) + " " + whitespace, "Quillon 128");
      auto result = ScanFirst(image);
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->Text(), "Quillon 128");
    }
  }
}

TEST(Code128Reader, ReadsBlurredAndNoisySymbols) {
  test::TTempDir dir;
  const TTestImage image = RenderZint(dir, "-b 20 --scale=1.5 -w 10", "Blur & noise 42");
  struct Case {
    const char* name;
    TTestImage image;
  };
  const Case cases[] = {
      {"blurred", test::BoxBlurred(image, 1)},
      {"noisy", test::WithNoise(image, 40, 7)},
      {"blurred and noisy", test::WithNoise(test::BoxBlurred(image, 1), 25, 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = ScanFirst(c.image);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text(), "Blur & noise 42");
  }
}

TEST(Code128Reader, TurnedSymbolIsFoundByTheRowsOnlyWhenTryingHarder) {
  test::TTempDir dir;
  // zint turns clockwise: the symbol runs from top to bottom, 3 pixels a module.
  const TTestImage image = RenderZint(dir, "-b 20 --scale=1.5 -w 10 --rotate=90", "Vertical");
  const TScanPassSet rowsOnly = ScanPassesNamed("linear");
  EXPECT_EQ(ScanFirst(image, nullptr, rowsOnly), nullptr);
  // The further linear passes read it at any angle.
  auto anyAngle = ScanFirst(image);
  ASSERT_NE(anyAngle, nullptr);
  EXPECT_EQ(anyAngle->Text(), "Vertical");

  THintDictionary hints;
  hints.Add(TDecodeHintType::TRY_HARDER);
  auto result = ScanFirst(image, &hints);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), "Vertical");
  ASSERT_NE(result->ResultMetaData(), nullptr);
  EXPECT_EQ(std::get<int>(result->ResultMetaData()->at(TResultMetadataType::ORIENTATION)), 270);
  // Upright coordinates: both points in the same column, the start pattern's middle 15.5
  // modules from the top, the stop pattern's further down.
  const TResultPoints& points = result->ResultPoints();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FLOAT_EQ(points[0]->x(), points[1]->x());
  EXPECT_GT(points[0]->x(), 0);
  EXPECT_LT(points[0]->x(), image.width);
  EXPECT_FLOAT_EQ(points[0]->y(), 15.5f * 3);
  EXPECT_GT(points[1]->y(), image.height / 2);

  hints.Add(TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION);
  EXPECT_EQ(ScanFirst(image, &hints, rowsOnly), nullptr);
}

// Rows built from chosen symbol values, for sequences an encoder would never choose.
class Code128Rows : public testing::Test {
 protected:
  static constexpr int kModule = 2;

  // The row of the values (start first, no check or stop), followed by check and stop, with
  // `before` white pixels before it and `after` after it, each bounded by a black bar when
  // asked for and by the row's edge otherwise.
  static TBitArray Row(const std::vector<int>& values, int before = 20, bool barBefore = false,
                       int after = 20, bool barAfter = false) {
    std::vector<int> withCheck = values;
    withCheck.push_back(Check(values));
    withCheck.push_back(106);
    return Symbol(withCheck, before, barBefore, after, barAfter);
  }
  // The same drawing exactly the values given.
  static TBitArray Symbol(const std::vector<int>& values, int before = 20, bool barBefore = false,
                          int after = 20, bool barAfter = false) {
    std::vector<int> widths;
    if (barBefore) widths = {3 * kModule, before};
    for (int v : values) {
      const auto& pattern = TCode128Reader::CODE_PATTERNS()[v];
      for (int k = 0; k < (v == 106 ? 7 : 6); ++k) widths.push_back(pattern[k] * kModule);
    }
    if (barAfter) widths.insert(widths.end(), {after, 3 * kModule});
    return test::RowOfRuns(widths, barBefore ? 0 : before, barAfter ? 0 : after);
  }
  static int Check(const std::vector<int>& values) {
    int sum = values[0];
    for (size_t i = 1; i < values.size(); ++i) sum += static_cast<int>(i) * values[i];
    return sum % 103;
  }
  static std::unique_ptr<TReadResult> Read(const TBitArray& row, const THintDictionary* hints = nullptr) {
    return TCode128Reader().DecodeRow(7, row, hints);
  }
};

TEST_F(Code128Rows, CheckValueOnAFunctionValueRemovesNothing) {
  // START B, "A", then the value that makes the check value 99 (CODE C).
  int v2 = 0;
  while (Check({104, 33, v2}) != 99) ++v2;
  auto result = Read(Row({104, 33, v2}));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), std::string("A") + static_cast<char>(v2 + 32));
  EXPECT_EQ(Values(result->RawBytes()), (std::vector<int>{104, 33, v2, 99, 106}));
}

TEST_F(Code128Rows, CodeSetCCheckValueIsRemovedAsTwoDigits) {
  ASSERT_EQ(Check({105, 1, 1}), 5);
  auto result = Read(Row({105, 1, 1}));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), "0101");
}

TEST_F(Code128Rows, ShiftIntoBThenCodeCEndsInCodeSetA) {
  // A, SHIFT, CODE C (read in B), 33: read in A as "A", not as the digits "33".
  auto result = Read(Row({103, 33, 98, 99, 33}));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), "AA");
}

TEST_F(Code128Rows, Fnc1AfterTheStart) {
  // Without GS1 assumed the leading FNC1 leaves no trace, but a later one still separates
  // the fields.
  const std::vector<int> values = {105, 102, 1, 23, 102, 45};
  auto plain = Read(Row(values));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Text(), "0123\x1D" "45");
  THintDictionary hints;
  hints.Add(TDecodeHintType::ASSUME_GS1);
  auto gs1 = Read(Row(values), &hints);
  ASSERT_NE(gs1, nullptr);
  EXPECT_EQ(gs1->Text(), "]C10123\x1D" "45");
}

TEST_F(Code128Rows, ACheckValueOfFnc1AddsNoSeparator) {
  // 104 + 33 + 2 * 34 = 205, and 205 mod 103 is 102, the value of FNC1.
  for (bool gs1 : {false, true}) {
    THintDictionary hints;
    if (gs1) hints.Add(TDecodeHintType::ASSUME_GS1);
    auto result = Read(Row({104, 33, 34}), &hints);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text(), "AB");
  }
}

TEST_F(Code128Rows, Rejections) {
  struct Case {
    const char* name;
    TBitArray row;
  };
  const Case cases[] = {
      {"start value in the data", Row({104, 33, 105})},
      {"wrong check value", Symbol({104, 33, 34, (Check({104, 33, 34}) + 1) % 103, 106})},
      {"start value after a function", Row({104, 99, 103, 12})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.row), nullptr);
  }
}

TEST_F(Code128Rows, StartPatternNeedsHalfItsWidthOfWhiteBeforeIt) {
  // The start pattern is 11 modules, 22 pixels: 11 white pixels are needed.
  EXPECT_EQ(Read(Row({104, 33, 34}, 10, true)), nullptr);
  auto result = Read(Row({104, 33, 34}, 11, true));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), "AB");
  // At the row's start the white is clipped.
  EXPECT_NE(Read(Row({104, 33, 34}, 0)), nullptr);
}

TEST_F(Code128Rows, StopPatternNeedsHalfItsWidthOfWhiteAfterIt) {
  // The stop pattern is 13 modules, 26 pixels: 13 white pixels are needed after it.
  EXPECT_EQ(Read(Row({104, 33, 34}, 20, false, 12, true)), nullptr);
  EXPECT_NE(Read(Row({104, 33, 34}, 20, false, 13, true)), nullptr);
  // At the row's end the white is clipped.
  EXPECT_NE(Read(Row({104, 33, 34}, 20, false, 0, false)), nullptr);
}

TEST(Code128Table, EveryValueIsElevenModulesWithEvenBars) {
  const auto& patterns = TCode128Reader::CODE_PATTERNS();
  for (size_t v = 0; v < patterns.size(); ++v) {
    SCOPED_TRACE(v);
    const auto& p = patterns[v];
    const int bars = p[0] + p[2] + p[4] + (v == 106 ? p[6] : 0);
    const int spaces = p[1] + p[3] + p[5];
    EXPECT_EQ(bars + spaces, v == 106 ? 13 : 11);
    EXPECT_EQ(bars % 2, 0);
    for (size_t w = v + 1; w < patterns.size(); ++w) EXPECT_NE(p, patterns[w]) << w;
  }
}

}  // namespace
}  // namespace quillon
