/*
 * Reads linear symbols after noise, blur, weak contrast, uneven light and turning, and checks the
 * text and format that come back. Most tests draw on one table of symbologies: Printed renders an
 * entry and keeps it, a condition distorts that print, and ScanImage scans the outcome. Others
 * work below the scan manager, decoding lines one by one, running the bar-region pass on a scan
 * state, or offering readings to the rule that makes weakly checked ones wait for agreement.
 */
#include "scan/LinearPasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "core/RGBLuminanceSource.h"
#include "scan/ScanManager.h"
#include "support/Distortions.h"
#include "support/Zint.h"

namespace quillon {
namespace {

struct TSymbology {
  const char* name;
  const char* zint;  // zint options; --scale=1 gives 2 pixels a module
  const char* data;
  std::string text;
  TBarcodeFormat format;
};

// Data and text differ where a check digit is added (590123412345 reads as 5901234123457) and
// where Codabar's start and stop letters are dropped (A40156B reads as 40156). The order matters:
// PointsLieOnTheTurnedSymbol takes EAN-13 by its index, 3.
const TSymbology kSymbologies[] = {
    {"Code 128", "-b 20", "Quillon 128", "Quillon 128", TBarcodeFormat::CODE_128},
    {"Code 93", "-b 25", "CODE 93", "CODE 93", TBarcodeFormat::CODE_93},
    {"ITF", "-b 3", "12345678", "12345678", TBarcodeFormat::ITF},
    {"EAN-13", "-b 13", "590123412345", "5901234123457", TBarcodeFormat::EAN_13},
    {"EAN-8", "-b 13", "9638507", "96385074", TBarcodeFormat::EAN_8},
    {"UPC-A", "-b 34", "01234567890", "012345678905", TBarcodeFormat::UPC_A},
    {"UPC-E", "-b 37", "0123456", "01234565", TBarcodeFormat::UPC_E},
    {"Code 39", "-b 8", "QUILLON-39", "QUILLON-39", TBarcodeFormat::CODE_39},
    {"Codabar", "-b 18", "A40156B", "40156", TBarcodeFormat::CODABAR},
};

// The symbol at 2 pixels a module with print-like levels on a light canvas, so that noise
// is not clipped away at black and white.
const test::TTestImage& Printed(const TSymbology& symbology) {
  // Keyed by name, so names in the table must differ. A std::map leaves its elements in place when
  // it grows, so references returned earlier stay good as later symbols are added.
  static std::map<std::string, test::TTestImage> cache;
  auto it = cache.find(symbology.name);
  if (it == cache.end()) {
    test::TTempDir dir;
    const test::TTestImage symbol =
        test::RenderZint(dir, std::string(symbology.zint) + " --scale=1", symbology.data);
    it = cache.emplace(symbology.name, test::WithLevels(test::OnCanvas(symbol, 40, 255), 30, 225))
             .first;
  }
  return it->second;
}

// With TRY_HARDER the scan looks for the symbology alone: those cases are of the angles,
// not of telling symbologies apart.
std::unique_ptr<TReadResult> ScanImage(const test::TTestImage& image, bool tryHarder,
                                       TBarcodeFormat format = TBarcodeFormat::AUTO) {
  // The manager gets the address of the hints, so they are declared first and outlive it.
  THintDictionary hints;
  if (tryHarder) hints.Add(TDecodeHintType::TRY_HARDER, std::monostate{});
  TScanManager manager(tryHarder ? format : TBarcodeFormat::AUTO, &hints);
  return manager.Scan(image.view());
}

using TDistortion = std::function<test::TTestImage(const test::TTestImage&)>;

struct TCondition {
  std::string name;
  TDistortion distort;
  bool tryHarder;
};

void ExpectEveryReads(std::span<const TCondition> conditions) {
  for (const TSymbology& symbology : kSymbologies) {
    const test::TTestImage& printed = Printed(symbology);
    // A failed ASSERT leaves the whole function, so one empty print ends the run for the remaining
    // symbologies too.
    ASSERT_GT(printed.width, 0);
    for (const TCondition& condition : conditions) {
      // The parentheses make a std::string first; name is a plain char pointer and could not be
      // added to the literal directly.
      SCOPED_TRACE(symbology.name + (", " + condition.name));
      const auto result =
          ScanImage(condition.distort(printed), condition.tryHarder, symbology.format);
      // EXPECT with continue rather than ASSERT, so that one unread combination does not hide the
      // outcome of the others.
      EXPECT_NE(result, nullptr);
      if (!result) continue;
      EXPECT_EQ(result->Text(), symbology.text);
      EXPECT_EQ(result->BarcodeFormat(), symbology.format);
    }
  }
}

TEST(LinearPasses, ReadsNoisyBlurredFaintAndUnevenlyLitSymbols) {
  const TCondition conditions[] = {
      {"noise 30, seed 1", [](const auto& i) { return test::WithGaussianNoise(i, 30, 1); }, false},
      {"noise 30, seed 2", [](const auto& i) { return test::WithGaussianNoise(i, 30, 2); }, false},
      {"noise 30, seed 3", [](const auto& i) { return test::WithGaussianNoise(i, 30, 3); }, false},
      {"blur 1 px", [](const auto& i) { return test::GaussianBlurred(i, 1.0); }, false},
      {"contrast 40",
       [](const auto& i) { return test::WithLevels(test::WithLevels(i, 0, 255), 120, 160); },
       false},
      {"light from 0.3 to 1", [](const auto& i) { return test::UnderGradient(i, 0.3); }, false},
      {"blur 0.8 px, noise 15",
       [](const auto& i) { return test::WithGaussianNoise(test::GaussianBlurred(i, 0.8), 15, 4); },
       false},
  };
  ExpectEveryReads(conditions);
}

TEST(LinearPasses, ReadsSymbolsTiltedUpTo45DegreesByDefault) {
  const TCondition conditions[] = {
      {"10 degrees", [](const auto& i) { return test::Turned(i, 10, 255); }, false},
      {"25 degrees", [](const auto& i) { return test::Turned(i, 25, 255); }, false},
      {"-40 degrees", [](const auto& i) { return test::Turned(i, -40, 255); }, false},
      {"45 degrees, noise 20",
       [](const auto& i) { return test::WithGaussianNoise(test::Turned(i, 45, 255), 20, 5); },
       false},
  };
  ExpectEveryReads(conditions);
}

TEST(LinearPasses, ReadsSymbolsAtEveryAngleWithTryHarder) {
  std::vector<TCondition> conditions;
  // Nine angles, from 60 to 356. The step of 37 makes no two of them differ by a half or quarter
  // turn, so each gives the bars a direction of its own.
  for (int degrees = 60; degrees < 360; degrees += 37)
    conditions.push_back({std::to_string(degrees) + " degrees",
                          [degrees](const auto& i) { return test::Turned(i, degrees, 255); }, true});
  ExpectEveryReads(conditions);
}

// The grid of lines under TRY_HARDER reads turned symbols without the bar regions' help.
TEST(LinearPasses, GridOfLinesAloneReadsTurnedSymbols) {
  THintDictionary hints;
  hints.Add(TDecodeHintType::TRY_HARDER, std::monostate{});

  for (const TSymbology& symbology : kSymbologies) {
    for (int degrees : {33, 120}) {
      SCOPED_TRACE(symbology.name + (", " + std::to_string(degrees)));
      TScanManager manager(symbology.format, &hints, ScanPassesNamed("linear-regions"));
      // The turned image is a temporary that lasts to the end of this statement, long enough for
      // Scan to work on its view.
      const auto result = manager.Scan(test::Turned(Printed(symbology), degrees, 255).view());
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->Text(), symbology.text);
    }
  }
}

// Each line the bar-region pass tries through a noisy symbol, read on its own: how often a
// single line gives a wrong text, and that the pass, which wants two lines to agree on a weak
// check, reports none of them.
TEST(LinearPasses, SingleNoisyLinesMisreadRarelyAndAgreementReportsNone) {
  int lines = 0, read = 0, wrong = 0;
  for (const TSymbology& symbology : kSymbologies) {
    for (unsigned seed = 10; seed < 14; ++seed) {
      const test::TTestImage image = test::WithGaussianNoise(Printed(symbology), 30, seed);
      // The source is built on a view of image, which therefore has to stay in scope for as long
      // as the state and scanner are used.
      auto source = std::make_shared<TRGBLuminanceSource>(image.view(), image.width, image.height);
      TScanState state(source, nullptr, true);
      TLineScanner scanner(state);
      for (const TBarRegion& region : FindBarRegions(scanner.Grey())) {
        const TAcross across = RegionAcross(region);
        for (const TImageLine& line : RegionLines(region, image.width, image.height, across)) {
          ++lines;
          // Decoded directly, without a second line to confirm it, so this counts what one line
          // alone would claim. A line that gives nothing counts as tried but not as read.
          auto result = scanner.Decode(line, across);
          if (!result) continue;
          ++read;
          if (result->Text() != symbology.text) ++wrong;
        }
      }
      // The pass now runs over the same noisy image. Only wrong texts fail here: a symbol it
      // leaves unread adds no result and passes.
      ScanBarRegions(state);
      for (const auto& result : state.Results()) {
        SCOPED_TRACE(symbology.name);
        EXPECT_EQ(result->Text(), symbology.text);
      }
    }
  }
  RecordProperty("lines", lines);
  RecordProperty("read", read);
  RecordProperty("wrong", wrong);
  std::cout << "single noisy lines: " << lines << " tried, " << read << " read, " << wrong
            << " wrong\n";
  // More than a quarter of the lines must read. This also fails when no bar region was found at
  // all, since 0 is not greater than 0.
  EXPECT_GT(read, lines / 4);
  // Fewer than one reading in twenty may be wrong: with 101 read, 5 wrong pass (100 < 101) and 6
  // do not (120).
  EXPECT_LT(wrong * 20, read);
}

TEST(LinearPasses, WeakChecksWaitForASecondLineThatAgrees) {
  // Builds a new reading for each call, as Offer takes ownership of what it is given.
  const auto reading = [](const char* text, TBarcodeFormat format) {
    return std::make_unique<TReadResult>(text, TByteArray{}, TResultPoints{}, format);
  };
  TLineAgreement agreement;
  // Code 128 is let through on its first line; the ITF reading after it comes back as null and has
  // to wait.
  EXPECT_NE(agreement.Offer(reading("Quillon", TBarcodeFormat::CODE_128), nullptr), nullptr);
  EXPECT_EQ(agreement.Offer(reading("123456", TBarcodeFormat::ITF), nullptr), nullptr);
  EXPECT_EQ(agreement.Offer(reading("123457", TBarcodeFormat::ITF), nullptr), nullptr);
  // Same text as the line before but another format, which does not count as agreement.
  EXPECT_EQ(agreement.Offer(reading("123457", TBarcodeFormat::EAN_8), nullptr), nullptr);
  // Agrees with the first ITF reading although two others came in between, so waiting readings
  // must be remembered beyond the latest one.
  const auto agreed = agreement.Offer(reading("123456", TBarcodeFormat::ITF), nullptr);
  ASSERT_NE(agreed, nullptr);
  EXPECT_EQ(agreed->Text(), "123456");

  EXPECT_EQ(agreement.Offer(reading("CODE39", TBarcodeFormat::CODE_39), nullptr), nullptr);
  THintDictionary checked;
  checked.Add(TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT, std::monostate{});
  EXPECT_NE(agreement.Offer(reading("CODE39", TBarcodeFormat::CODE_39), &checked), nullptr);
}

// The further passes leave a symbol the rows read as the rows read it, and report the points
// of a turned symbol on the image, along its bars' direction.
TEST(LinearPasses, PointsLieOnTheTurnedSymbol) {
  const TSymbology& symbology = kSymbologies[3];
  const test::TTestImage image = test::Turned(Printed(symbology), 30, 255);
  const auto result = ScanImage(image, false);
  ASSERT_NE(result, nullptr);
  // Both ends are dereferenced below, and two points are the least that give a direction.
  ASSERT_GE(result->ResultPoints().size(), 2u);
  const auto& a = *result->ResultPoints().front();
  const auto& b = *result->ResultPoints().back();
  const double degrees = std::atan2(b.y() - a.y(), b.x() - a.x()) * 180 / std::numbers::pi;
  // The remainder folds the angle into -90 to 90, so a symbol read from its far end passes as
  // well: -150 becomes 30. Taking the absolute value accepts either sense of turning.
  EXPECT_NEAR(std::abs(std::remainder(degrees, 180.0)), 30, 5);
  const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
  // An EAN-13 symbol is 3 + 42 + 5 + 42 + 3 = 95 modules wide, at 2 pixels each 190 pixels, a
  // length that turning leaves unchanged.
  EXPECT_NEAR(length, 95 * 2, 12);  // guard to guard
  for (const auto& p : result->ResultPoints()) {
    EXPECT_GE(p->x(), 0);
    EXPECT_LT(p->x(), image.width);
    EXPECT_GE(p->y(), 0);
    EXPECT_LT(p->y(), image.height);
  }
}

}  // namespace
}  // namespace quillon
