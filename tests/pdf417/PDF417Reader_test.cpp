#include <gtest/gtest.h>

#include <string>

#include "support/Distortions.h"
#include "support/Zint.h"

namespace quillon::test {
namespace {

TTestImage Mirrored(const TTestImage& image) {
  TTestImage out = image;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) out.setGrey(x, y, image.grey(image.width - 1 - x, y));
  return out;
}

// Paints a band of rows (or columns) white, as a fold or a scratch does.
TTestImage Blanked(const TTestImage& image, int from, int to, bool columns) {
  TTestImage out = image;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if ((columns ? x : y) >= from && (columns ? x : y) < to) out.setGrey(x, y, 255);
  return out;
}

void ExpectReads(const TTestImage& image, const std::string& text,
                 const THintDictionary* hints = nullptr) {
  const auto result = ScanFirst(image, hints);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::PDF417);
  EXPECT_EQ(result->Text(), text);
}

TEST(PDF417Reader, ZintSymbols) {
  struct Case {
    const char* name;
    std::string args;
    std::string data;
  };
  const Case kCases[] = {
      {"small", "-b PDF417", "PDF417"},
      {"one column", "-b PDF417 --cols=1", "ONE"},
      {"wide and dense", "-b PDF417 --cols=20 --secure=5", std::string(300, 'x') + "0123456789"},
      {"compact", "-b PDF417COMP --cols=3", "Compact 123"},
      {"macro", "-b PDF417 --structapp=2,4,123", "PART"},
      {"licence sized", "-b PDF417 --cols=13 --secure=5",
       "@\n\x1e\rANSI 636014040002DL00410278ZC03190008DLDAQD1234562\nDCSPUBLIC\nDDEN\nDACJOHN\n"
       "DDFN\nDADQ\nDDGN\nDCAC\nDCBNONE\nDCDNONE\nDBD08292017\nDBB08311977\nDBA08312022\n"
       "DBC1\nDAU070 IN\nDAYBRO\nDAG1234 ANY STREET\nDAISACRAMENTO\nDAJCA\nDAK958220000\n"},
  };
  const TTempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectReads(RenderZint(dir, c.args + " --quietzones --scale=1", c.data), c.data);
  }
}

TEST(PDF417Reader, TurnedMirroredBlurredNoisy) {
  const TTempDir dir;
  const std::string data = "Turned and mirrored 0123456789";
  const TTestImage image = OnCanvas(RenderZint(dir, "-b PDF417 --cols=5 --quietzones --scale=1", data), 20, 255);
  for (double degrees : {0.0, 12.0, 30.0, 90.0, 180.0, 260.0}) {
    SCOPED_TRACE(degrees);
    ExpectReads(Turned(image, degrees, 255), data);
  }
  // A symbol of 5 rows near 45 degrees: no row or column crosses its start pattern whole, the
  // diagonals do.
  THintDictionary harder;
  harder.Add(TDecodeHintType::TRY_HARDER);
  for (double degrees : {45.0, 150.0}) {
    SCOPED_TRACE(degrees);
    ExpectReads(Turned(image, degrees, 255), data, &harder);
  }
  ExpectReads(Mirrored(image), data);
  ExpectReads(WithGaussianNoise(GaussianBlurred(image, 0.8), 12, 3), data);
}

TEST(PDF417Reader, RowsAndIndicatorsLostToDamage) {
  const TTempDir dir;
  const std::string data = "Damaged rows and indicators";
  // zint --scale=1 draws rows 2 pixels high at 1 pixel a module... scale 2: 4 px modules.
  const TTestImage image = RenderZint(dir, "-b PDF417 --cols=4 --secure=4 --quietzones --scale=1", data);
  const int top = image.height / 2;
  SCOPED_TRACE("a band of rows");
  ExpectReads(Blanked(image, top, top + 8, false), data);
  // The left row indicator: 2 module widths of quiet zone, then 17 of start pattern.
  const int quiet = 4;
  SCOPED_TRACE("the left row indicator");
  ExpectReads(Blanked(image, quiet + 2 * 17 + 8, quiet + 2 * 17 + 20, true), data);
}

}  // namespace
}  // namespace quillon::test
