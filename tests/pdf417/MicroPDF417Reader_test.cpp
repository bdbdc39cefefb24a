#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "MicroSizes.h"
#include "pdf417/PDF417Tables.h"
#include "scan/ScanManager.h"
#include "support/Distortions.h"
#include "support/Zint.h"

namespace quillon::test {
namespace {

using pdf417::kMicroSizes;

void ExpectReads(const TTestImage& image, const std::string& text,
                 const THintDictionary* hints = nullptr) {
  const auto result = ScanFirst(image, hints);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::MICRO_PDF417);
  EXPECT_EQ(result->Text(), text);
}

TEST(MicroPDF417Reader, EverySizeFromZint) {
  // Sizes that share their row addresses (3 and 4 columns of like rows, 1 and 2 columns of 11
  // to 20 rows) tell apart by their columns and right and centre addresses.
  const TTempDir dir;
  for (int i = 0; i < 34; ++i) {
    const auto& size = kMicroSizes[i];
    const std::string name = std::to_string(size.rows) + "x" + std::to_string(size.columns);
    SCOPED_TRACE(name);
    const std::string data(kShortestTextOfEachMicroSize[i], 'M');
    const TTestImage image = OnCanvas(
        RenderZint(dir, "-b MICROPDF417 --cols=" + std::to_string(size.columns) + " --quietzones --scale=1", data),
        20, 255);
    const auto result = ScanFirst(image);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::MICRO_PDF417);
    EXPECT_EQ(result->Text(), data);
    EXPECT_EQ(result->Version(), name);
  }
}

TEST(MicroPDF417Reader, CompactionModesAndBytes) {
  struct Case {
    const char* name;
    std::string args;
    std::string data;
    std::string text;  // when it differs from data
  };
  const Case kCases[] = {
      {"mixed text", "--cols=2", "Micro pdf417, mixed Case & punctuation!", ""},
      {"numeric", "--cols=3", "123456789012345678901234567890123456", ""},
      {"bytes", "--cols=4 --binary", "\x01\x7f\xc3\xa9\xff bytes", "\x01\x7f\u00c3\u00a9\u00ff bytes"},
      {"one column", "--cols=1", "A1", ""},
  };
  const TTempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectReads(OnCanvas(RenderZint(dir, "-b MICROPDF417 " + c.args + " --quietzones --scale=1", c.data), 20, 255),
                c.text.empty() ? c.data : c.text);
  }
}

TEST(MicroPDF417Reader, TurnedMirroredBlurredNoisy) {
  const TTempDir dir;
  const std::string data = "Turned and mirrored 0123";
  const TTestImage image =
      OnCanvas(RenderZint(dir, "-b MICROPDF417 --cols=3 --quietzones --scale=2", data), 20, 255);
  // Some 8 degrees either side of the rows or columns: a lone left address pattern stays in
  // one row where the codeword after it does not.
  for (double degrees : {0.0, 2.0, -3.0, 6.0, -7.0, 84.0, 90.0, 92.0, 180.0, 187.0, 270.0}) {
    SCOPED_TRACE(degrees);
    ExpectReads(Turned(image, degrees, 255), data);
  }
  // Lines every 7.5 degrees with tryHarder: rows 2 modules high need a line close to them.
  THintDictionary harder;
  harder.Add(TDecodeHintType::TRY_HARDER);
  for (double degrees : {20.0, 45.0, 135.0, 200.0, 318.0}) {
    SCOPED_TRACE(degrees);
    ExpectReads(Turned(image, degrees, 255), data, &harder);
  }
  const std::pair<const char*, TTestImage> kChanged[] = {
      {"mirrored", Mirrored(image)},
      {"mirrored upside down", Turned(Mirrored(image), 180, 255)},
      {"blurred and noisy", WithGaussianNoise(GaussianBlurred(image, 0.8), 12, 3)},
      {"in perspective", InPerspective(image, 0.1, 255)},
  };
  for (const auto& [name, changed] : kChanged) {
    SCOPED_TRACE(name);
    ExpectReads(changed, data);
  }
}

TEST(MicroPDF417Reader, LeftColumnLost) {
  // Glare or a scratch over the left row address patterns: the right side places the symbol.
  const TTempDir dir;
  const std::string data = "Left column lost 42";
  for (int columns : {1, 2, 4}) {
    SCOPED_TRACE(columns);
    TTestImage image = OnCanvas(
        RenderZint(dir, "-b MICROPDF417 --cols=" + std::to_string(columns) + " --quietzones --scale=2", data), 20, 255);
    // 20 pixels of canvas and 1 module of quiet zone, then modules 2 to 7 of the left pattern's 10.
    for (int y = 0; y < image.height; ++y)
      for (int x = 20 + 4 + 8; x < 20 + 4 + 28; ++x) image.setGrey(x, y, 255);
    ExpectReads(image, data);
    ExpectReads(Turned(image, 180, 255), data);
  }
}

TEST(MicroPDF417Reader, EverySymbolOfAPage) {
  // Two MicroPDF417 symbols, one turned a quarter, beside a PDF417 symbol, which stays PDF417.
  const TTempDir dir;
  const auto micro = [&](int columns, const std::string& text) {
    return RenderZint(dir, "-b MICROPDF417 --cols=" + std::to_string(columns) + " --quietzones --scale=1", text);
  };
  const TTestImage page = OnCanvas(
      SideBySide({micro(2, "FIRST MICRO"), Turned(micro(4, "second micro 22"), 90, 255),
                  RenderZint(dir, "-b PDF417 --cols=3 --quietzones --scale=1", "full PDF417")},
                 20, 255),
      10, 255);
  TScanManager manager;
  std::set<std::pair<TBarcodeFormat, std::string>> found;
  for (const auto& r : manager.ScanAll(page.view())) found.insert({r->BarcodeFormat(), r->Text()});
  EXPECT_EQ(found, (std::set<std::pair<TBarcodeFormat, std::string>>{
                       {TBarcodeFormat::MICRO_PDF417, "FIRST MICRO"},
                       {TBarcodeFormat::MICRO_PDF417, "second micro 22"},
                       {TBarcodeFormat::PDF417, "full PDF417"}}));
}

}  // namespace
}  // namespace quillon::test
