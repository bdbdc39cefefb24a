#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pdf417/PhotoLike.h"
#include "scan/ScanManager.h"
#include "support/Distortions.h"
#include "support/Zint.h"

namespace quillon::test {
namespace {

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
  {
    SCOPED_TRACE("a band of rows");
    ExpectReads(Blanked(image, top, top + 8, false), data);
  }
  {
    // 20 of the 32 error-correction codewords erased; the start and stop edges are cut apart.
    SCOPED_TRACE("a band five rows high");
    ExpectReads(Blanked(image, top, top + 5 * 6, false), data);
  }
  // The left row indicator: 2 module widths of quiet zone, then 17 of start pattern.
  const int quiet = 4;
  {
    SCOPED_TRACE("the left row indicator");
    ExpectReads(Blanked(image, quiet + 2 * 17 + 8, quiet + 2 * 17 + 20, true), data);
  }
  {
    // Before the stop pattern's 18 modules.
    SCOPED_TRACE("the right row indicator");
    const int end = image.width - quiet - 2 * 18;
    ExpectReads(Blanked(image, end - 20, end - 8, true), data);
  }
  {
    SCOPED_TRACE("the left row indicator and a band of rows");
    ExpectReads(Blanked(Blanked(image, quiet + 2 * 17 + 8, quiet + 2 * 17 + 20, true), top, top + 2 * 6, false), data);
  }
  {
    SCOPED_TRACE("the left row indicator, turned");
    ExpectReads(Turned(OnCanvas(Blanked(image, quiet + 2 * 17 + 8, quiet + 2 * 17 + 20, true), 20, 255), 17, 255), data);
  }
  {
    SCOPED_TRACE("the right row indicator, in perspective");
    const int end = image.width - quiet - 2 * 18;
    ExpectReads(InPerspective(OnCanvas(Blanked(image, end - 20, end - 8, true), 20, 255), 0.15, 255), data);
  }
}

TEST(PDF417Reader, CompactWithoutItsIndicator) {
  // A compact symbol's only row indicator painted over: rows from the clusters in turn, columns
  // from how far the lines read, the level the lowest that corrects.
  const TTempDir dir;
  const int quiet = 4;  // 2 px modules
  for (int level : {2, 5}) {
    SCOPED_TRACE(level);
    const std::string data = "Compact without its indicator " + std::to_string(level);
    const TTestImage image = Blanked(
        RenderZint(dir, "-b PDF417COMP --cols=4 --secure=" + std::to_string(level) + " --quietzones --scale=1", data),
        quiet + 2 * 17 + 8, quiet + 2 * 17 + 20, true);
    ExpectReads(image, data);
    ExpectReads(Turned(OnCanvas(image, 20, 255), 187, 255), data);
  }
}

TEST(PDF417Reader, GlareAndSmallModules) {
  // Photos the black matrix alone loses: codewords washed out by glare, or modules under two
  // pixels whose edges it places half a pixel off, read again on the greyscale; glare over part
  // of the start pattern, which leaves its edge shorter than the stop pattern's.
  struct Case {
    const char* name;
    std::string args;
    std::string data;
    TPhotoLike photo;
  };
  auto licence = [](double module, double degrees, double tilt, double curl, int glare, unsigned seed) {
    TPhotoLike p{module};
    p.degrees = degrees, p.tilt = tilt, p.curl = curl, p.glareStripes = glare, p.seed = seed;
    p.blur = 0.5, p.noise = 6;
    return p;
  };
  auto glare = [](double degrees, unsigned seed) {
    TPhotoLike p{2.5};
    p.degrees = degrees, p.glareStripes = 2, p.seed = seed;
    return p;
  };
  const Case kCases[] = {
      {"20 columns, 1.7 px modules", "-b PDF417 --cols=20", std::string(400, '5') + "xyz",
       licence(1.676, 3.15, 0.056, 0.184, 2, 10)},
      {"3 columns, 1.7 px modules", "-b PDF417 --cols=3", "Small symbol, 3 columns",
       licence(1.709, 9.72, 0.119, 0.137, 2, 11)},
      {"compact, 1.8 px modules", "-b PDF417COMP --cols=4", "Compact symbol without its right side",
       licence(1.764, 7.38, 0.050, 0.157, 2, 3)},
      {"start pattern under glare", "-b PDF417 --cols=13 --secure=5", LicenceText(1), glare(-3, 7)},
  };
  const TTempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const TTestImage photo = PhotoOf(RenderZint(dir, c.args + " --scale=1", c.data), 2.0, c.photo);
    if (std::getenv("DUMPCASES")) WriteImageFile(photo, std::string(std::getenv("DUMPCASES")) + "/" + c.name + ".png");
    ExpectReads(photo, c.data);
  }
}

TEST(PDF417Reader, SymbolsStackedInLineAreReadApart) {
  // Their start and stop edges lie on one line each, as a damaged symbol's parts do.
  const TTempDir dir;
  const std::string texts[2] = {"UPPER LABEL", "lower label"};
  const auto symbol = [&](const std::string& text) {
    return RenderZint(dir, "-b PDF417 --cols=3 --rows=8 --quietzones --scale=1", text);
  };
  const TTestImage upper = symbol(texts[0]), lower = symbol(texts[1]);
  TTestImage page = TTestImage::Grey(upper.width + 20, upper.height + lower.height + 30, 255);
  for (int y = 0; y < upper.height; ++y)
    for (int x = 0; x < upper.width; ++x) {
      page.setGrey(10 + x, 10 + y, upper.grey(x, y));
      page.setGrey(10 + x, 20 + upper.height + y, lower.grey(x, y));
    }
  EXPECT_EQ(ScanAllTexts(page, TBarcodeFormat::PDF417), (std::vector<std::string>{texts[0], texts[1]}));
}

TEST(PDF417Reader, EverySymbolOfAPage) {
  // Three symbols side by side, one of them turned a quarter.
  const TTempDir dir;
  const std::string texts[3] = {"FIRST LABEL 1", "second label 22", "Third 333"};
  TTestImage parts[3];
  for (int i = 0; i < 3; ++i)
    parts[i] = RenderZint(dir, "-b PDF417 --cols=" + std::to_string(2 + i) + " --quietzones --scale=1", texts[i]);
  parts[1] = Turned(parts[1], 90, 255);
  int width = 0, height = 0;
  for (const auto& p : parts) {
    width += p.width + 20;
    height = std::max(height, p.height + 20);
  }
  TTestImage page = TTestImage::Grey(width, height, 255);
  int x0 = 10;
  for (const auto& p : parts) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) page.setGrey(x0 + x, 10 + y, p.grey(x, y));
    x0 += p.width + 20;
  }
  TScanManager manager;
  std::set<std::string> found;
  for (const auto& r : manager.ScanAll(page.view()))
    if (r->BarcodeFormat() == TBarcodeFormat::PDF417) found.insert(r->Text());
  EXPECT_EQ(found, (std::set<std::string>{texts[0], texts[1], texts[2]}));
}

}  // namespace
}  // namespace quillon::test
