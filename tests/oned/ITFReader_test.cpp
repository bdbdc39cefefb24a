/*
 * Checks which ITF symbols the reader reports and where it places them. Scans of zint renderings
 * cover the length hints, the result points, several module widths and upside-down images. Rows
 * built by ItfRow give pixel control over the white around the guards, which the quiet zone tests
 * need. The length rule is also called directly, because odd lengths cannot come from a symbol
 * that encodes digits in pairs.
 */
#include "oned/ITFReader.h"

#include <gtest/gtest.h>

#include <map>

#include "scan/ScanManager.h"
#include "support/Rows.h"
#include "support/Zint.h"

namespace quillon {
namespace {

// Every length from 4 to 20 digits rendered once by zint, 3 pixels a module.
class ITFSymbols : public testing::Test {
 protected:
  // Runs once for the suite, so the 45 scans of AllowedLengths share nine images. Only even
  // lengths are rendered, and Scan's at() throws std::out_of_range for any other.
  static void SetUpTestSuite() {
    dir_ = new test::TTempDir;
    images_ = new std::map<int, test::TTestImage>;
    const std::string digits = "12345678901234567890";
    for (int length = 4; length <= 20; length += 2)
      (*images_)[length] = test::RenderZint(*dir_, "-b 3 --scale=1.5 -w 10", digits.substr(0, length));
  }
  static void TearDownTestSuite() {
    delete images_;
    delete dir_;
  }
  static std::unique_ptr<TReadResult> Scan(int length, const THintDictionary* hints) {
    TScanManager manager(TBarcodeFormat::AUTO, hints);
    return manager.Scan(images_->at(length).view());
  }

  static test::TTempDir* dir_;
  static std::map<int, test::TTestImage>* images_;
};

test::TTempDir* ITFSymbols::dir_ = nullptr;
std::map<int, test::TTestImage>* ITFSymbols::images_ = nullptr;

TEST_F(ITFSymbols, AllowedLengths) {
  struct Case {
    const char* name;
    // nullopt leaves the hint out altogether, while an empty vector adds a hint without lengths;
    // both are expected to fall back to the default lengths.
    std::optional<std::vector<int>> allowed;
    std::vector<int> accepted;  // of 4, 6, ..., 20
  };
  // The expected lists fit one rule: a length passes if it is listed or is greater than the
  // smaller of 14 and the longest listed length. With {20} the bound is 14, so 16 passes and 14
  // does not; with {8, 12} it is 12, so 14 passes and 10 does not.
  const Case cases[] = {
      {"no hint", std::nullopt, {6, 8, 10, 12, 14, 16, 18, 20}},
      {"empty list", std::vector<int>{}, {6, 8, 10, 12, 14, 16, 18, 20}},
      {"4", std::vector<int>{4}, {4, 6, 8, 10, 12, 14, 16, 18, 20}},
      {"20", std::vector<int>{20}, {16, 18, 20}},
      {"8 and 12", std::vector<int>{8, 12}, {8, 12, 14, 16, 18, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THintDictionary hints;
    if (c.allowed) hints.Add(TDecodeHintType::ALLOWED_LENGTHS, *c.allowed);
    for (int length = 4; length <= 20; length += 2) {
      SCOPED_TRACE(length);
      auto result = Scan(length, &hints);
      const bool accepted =
          std::find(c.accepted.begin(), c.accepted.end(), length) != c.accepted.end();
      ASSERT_EQ(result != nullptr, accepted);
      if (!result) continue;
      EXPECT_EQ(result->Text(), std::string("12345678901234567890").substr(0, length));
      EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::ITF);
      EXPECT_EQ(result->ResultMetaData(), nullptr);
      // The inner edges of the guards: 10 modules of quiet zone, the start guard's 4, then
      // 18 modules a digit pair.
      ASSERT_EQ(result->ResultPoints().size(), 2u);
      EXPECT_FLOAT_EQ(result->ResultPoints()[0]->x(), (10 + 4) * 3);
      // A digit has two wide elements of 3 modules and three narrow ones of 1, so 9 modules, and a
      // pair 18. For 4 digits the end is (10 + 4 + 36) * 3 = 150.
      EXPECT_FLOAT_EQ(result->ResultPoints()[1]->x(), (10 + 4 + 18 * length / 2) * 3);
    }
  }
}

TEST(ITFReader, ReadsModuleWidthsTwoToFiveUprightAndUpsideDown) {
  test::TTempDir dir;
  for (int module = 2; module <= 5; ++module) {
    for (const char* whitespace : {"-w 10", "-w 0"}) {
      SCOPED_TRACE(testing::Message() << module << " px " << whitespace);
      const test::TTestImage image = test::RenderZint(
          dir, "-b 3 --scale=" + std::to_string(module / 2.0) + " " + whitespace, "0123456789");
      for (const test::TTestImage& turned : {image, test::Rotated180(image)}) {
        TScanManager manager;
        auto result = manager.Scan(turned.view());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Text(), "0123456789");
        EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::ITF);
      }
    }
  }
}

TEST(ITFReader, LengthRule) {
  const std::vector<int> none;
  const std::vector<int> four = {4};
  const std::vector<int> twenty = {20};
  struct Case {
    int n;
    const std::vector<int>* allowed;
    bool accepted;
  };
  // A null pointer stands for no hint. 15 passes without one because it is greater than 14, and 5
  // passes with {4} because it is greater than 4, although neither is listed.
  const Case cases[] = {
      {4, nullptr, false}, {6, nullptr, true},  {14, nullptr, true}, {15, nullptr, true},
      {5, nullptr, false}, {2, &none, false},   {4, &four, true},    {3, &four, false},
      {5, &four, true},    {10, &twenty, false}, {16, &twenty, true}, {20, &twenty, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(TITFReader::lengthAllowed(c.n, c.allowed), c.accepted);
  }
}

// An ITF row of narrow width `narrow` (wide is three times that): white `before` pixels
// before the start guard, preceded by a black bar when barBefore.
TBitArray ItfRow(const std::string& digits, int narrow, int before, bool barBefore) {
  static const int kDigits[10][5] = {{1, 1, 3, 3, 1}, {3, 1, 1, 1, 3}, {1, 3, 1, 1, 3},
                                     {3, 3, 1, 1, 1}, {1, 1, 3, 1, 3}, {3, 1, 3, 1, 1},
                                     {1, 3, 3, 1, 1}, {1, 1, 1, 3, 3}, {3, 1, 1, 3, 1},
                                     {1, 3, 1, 3, 1}};
  std::vector<int> widths;
  // The bar and the white after it become the first two runs, and the row's own leading white is
  // then set to 0 below, so the white is not counted twice.
  if (barBefore) widths = {narrow, before};
  for (int w : {1, 1, 1, 1}) widths.push_back(w * narrow);
  // Writing i + 1 < size() keeps the unsigned arithmetic from wrapping on an empty string, which
  // yields the two guards alone. An odd last digit is dropped.
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    for (int k = 0; k < 5; ++k) {
      // The first digit of a pair goes into the bars and the second into the spaces between them:
      // "12" gives 3 1 1 3 1 1 1 1 3 3.
      widths.push_back(kDigits[digits[i] - '0'][k] * narrow);
      widths.push_back(kDigits[digits[i + 1] - '0'][k] * narrow);
    }
  for (int w : {3, 1, 1}) widths.push_back(w * narrow);
  return test::RowOfRuns(widths, barBefore ? 0 : before, 10 * narrow);
}

TEST(ITFReader, StartGuardNeedsEightNarrowWidthsOfWhiteOrTheRowsEdge) {
  struct Case {
    const char* name;
    int before;
    bool barBefore;
    bool found;
  };
  // Narrow width 10: the guard is 40 pixels wide and needs 80 white pixels (the symbology's
  // ten narrow widths, less what a bearer bar's spread takes).
  const Case cases[] = {
      {"80 white after a bar", 80, true, true},
      {"79 white after a bar", 79, true, false},
      {"30 white to the row's edge", 30, false, true},
      {"at the row's edge", 0, false, true},
      {"29 white after a bar at 30", 29, true, false},
  };
  TITFReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Six digits pass the default length rule, so the white before the guard alone decides each
    // case.
    const TBitArray row = ItfRow("123456", 10, c.before, c.barBefore);
    auto result = reader.DecodeRow(3, row, nullptr);
    ASSERT_EQ(result != nullptr, c.found);
    if (result) {
      EXPECT_EQ(result->Text(), "123456");
    }
  }
}

TEST(ITFReader, EndGuardNeedsItsQuietZoneToo) {
  TITFReader reader;
  TBitArray row = ItfRow("123456", 10, 100, false);
  // A black pixel 79 pixels after the end guard.
  TBitArray spoiled(row.Size() + 100);
  for (int i = 0; i < row.Size(); ++i) spoiled.SetBit(i, row.GetBit(i));
  // The row ends in 100 white pixels, so Size() - 100 is the first pixel after the guard. Setting
  // the one 79 further on leaves 79 white pixels, one short of eight narrow widths.
  spoiled.SetBit(row.Size() - 100 + 79, true);
  EXPECT_EQ(reader.DecodeRow(3, spoiled, nullptr), nullptr);
  // The same row without the black pixel must be read, which shows that the pixel caused the
  // refusal above.
  EXPECT_NE(reader.DecodeRow(3, row, nullptr), nullptr);
}

TEST(ITFReader, SymbolWithoutDigitsIsNotReported) {
  // Start guard directly followed by the end guard; even a hint allowing length 0 finds
  // nothing to report.
  THintDictionary hints;
  hints.Add(TDecodeHintType::ALLOWED_LENGTHS, std::vector<int>{0});
  EXPECT_EQ(TITFReader().DecodeRow(3, ItfRow("", 10, 100, false), &hints), nullptr);
}

}  // namespace
}  // namespace quillon
