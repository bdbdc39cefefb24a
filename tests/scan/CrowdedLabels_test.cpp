// Labels carrying many linear symbols, read with the every-symbol scan: each symbol once,
// exactly, and nothing else. scripts/crowded-labels.py runs the full set.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scan/ScanManager.h"
#include "support/Distortions.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::TTestImage;

struct TSymbol {
  const char* zint;  // zint options
  const char* data;
  std::string text;
  int turn = 0;  // degrees, within the label
};

// Each pixel the mean of a factor x factor square: print brought down to a camera's pixels,
// so that bars 1.25 pixels wide fall across pixel edges as grey.
TTestImage Shrunk(const TTestImage& image, int factor) {
  TTestImage small = TTestImage::Grey(image.width / factor, image.height / factor, 255);
  for (int y = 0; y < small.height; ++y)
    for (int x = 0; x < small.width; ++x) {
      int sum = 0;
      for (int v = 0; v < factor; ++v)
        for (int u = 0; u < factor; ++u) sum += image.grey(x * factor + u, y * factor + v);
      small.setGrey(x, y, static_cast<uint8_t>(sum / (factor * factor)));
    }
  return small;
}

// The symbols in rows of `perRow`, `gap` pixels apart beyond their quiet zones, at zint scale
// `scale`, with their human-readable text: a label's print.
TTestImage Label(const std::vector<TSymbol>& symbols, double scale, int perRow, int gap) {
  const test::TTempDir dir;
  std::vector<TTestImage> images;
  for (const TSymbol& symbol : symbols) {
    const std::string options =
        std::string(symbol.zint) + " --quietzones --scale=" + std::to_string(scale);
    TTestImage image = test::RenderZint(dir, options, symbol.data);
    if (symbol.turn != 0) image = test::Turned(image, symbol.turn, 255);
    images.push_back(std::move(image));
  }
  std::vector<TTestImage> rows;
  for (size_t i = 0; i < images.size(); i += perRow) {
    const auto end = images.begin() + static_cast<ptrdiff_t>(std::min(images.size(), i + perRow));
    rows.push_back(test::SideBySide({images.begin() + static_cast<ptrdiff_t>(i), end}, gap, 255));
  }
  // The rows one above the other.
  int width = 0, height = 0;
  for (const TTestImage& row : rows) {
    width = std::max(width, row.width);
    height += row.height;
  }
  TTestImage label = TTestImage::Grey(width, height, 255);
  int top = 0;
  for (const TTestImage& row : rows) {
    for (int y = 0; y < row.height; ++y)
      for (int x = 0; x < row.width; ++x) label.setGrey(x, top + y, row.grey(x, y));
    top += row.height;
  }
  return label;
}

std::vector<std::string> ScanAllTexts(const TTestImage& image) {
  TScanManager manager;
  std::vector<std::string> texts;
  for (const auto& result : manager.ScanAll(image.view())) texts.push_back(result->Text());
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::vector<std::string> TextsOf(const std::vector<TSymbol>& symbols) {
  std::vector<std::string> texts;
  for (const TSymbol& symbol : symbols) texts.push_back(symbol.text);
  std::sort(texts.begin(), texts.end());
  return texts;
}

// A component reel's label: short, dense Code 128 fields stacked close together, each with
// its text beside the next one's bars, at 1.25 pixels a module.
TEST(CrowdedLabels, ReelLabelOfShortCode128AtFinePitch) {
  const std::vector<TSymbol> symbols = {
      {"-b 20 --height=14", "1PRC0603-4K7", "1PRC0603-4K7"},
      {"-b 20 --height=14", "Q2500", "Q2500"},
      {"-b 20 --height=14", "1T43397166", "1T43397166"},
      {"-b 20 --height=14", "9D2431", "9D2431"},
      {"-b 20 --height=14", "4L CN", "4L CN"},
      {"-b 20 --height=14", "10D2451", "10D2451"},
  };
  // zint's scale 2.5 is 5 pixels a module, brought down fourfold; the label a little tilted.
  const TTestImage print = Label(symbols, 2.5, 2, 24);
  const TTestImage photo =
      test::WithGaussianNoise(test::WithLevels(test::Turned(Shrunk(print, 4), 4, 255), 40, 225), 3, 7);
  EXPECT_EQ(ScanAllTexts(photo), TextsOf(symbols));
}

// A shipping label: GS1-128, ITF-14 with its bearer bars, Code 39 and Code 128 turned a
// quarter within the label, and a retail symbol; the whole label upside down, tilted, blurred.
TEST(CrowdedLabels, ShippingLabelWithTurnedSymbols) {
  const std::vector<TSymbol> symbols = {
      {"-b 16 --gs1 --height=30", "[00]012345678901234560", "00012345678901234560"},
      {"-b 89", "1540014128876", "15400141288763"},
      {"-b 8 --height=25", "QUILLON-39", "QUILLON-39", 90},
      {"-b 20 --height=20", "PO 4711/0815", "PO 4711/0815", 270},
      {"-b 13", "590123412345", "5901234123457"},
      {"-b 16 --gs1 --height=20", "[420]12345", "42012345"},
  };
  const TTestImage print = Label(symbols, 1, 3, 10);
  const TTestImage photo = test::WithGaussianNoise(
      test::GaussianBlurred(test::WithLevels(test::Turned(print, 183, 255), 30, 220), 0.7), 4, 11);
  EXPECT_EQ(ScanAllTexts(photo), TextsOf(symbols));
}

// A retail product's label seen at an angle, unevenly lit: EAN-13, UPC-A, EAN-8 and UPC-E
// beside Code 128, at 1.5 pixels a module.
TEST(CrowdedLabels, ProductLabelInPerspective) {
  const std::vector<TSymbol> symbols = {
      {"-b 13", "400638133393", "4006381333931"},
      {"-b 34", "03600029145", "036000291452"},
      {"-b 13", "9638507", "96385074"},
      {"-b 37", "0123456", "01234565"},
      {"-b 20 --height=20", "LOT 24-117", "LOT 24-117"},
  };
  const TTestImage print = Label(symbols, 1.5, 3, 20);  // 3 pixels a module
  const TTestImage photo = test::UnderGradient(
      test::InPerspective(Shrunk(print, 2), 0.1, 255), 0.6);
  EXPECT_EQ(ScanAllTexts(photo), TextsOf(symbols));
}

// A sheet of tags at one pixel a module, turned: the narrow spaces between bars are a grey
// dip that bilinear samples a pixel apart flatten, and sampling at half a pixel keeps. Turned
// a little and near a quarter, so that lines along rows and along columns both need it.
TEST(CrowdedLabels, SheetAtOnePixelAModule) {
  const std::vector<TSymbol> symbols = {
      {"-b 20 --height=16", "1T02100", "1T02100"},
      {"-b 20 --height=16", "30PZ924WLAK", "30PZ924WLAK"},
      {"-b 8 --height=16", "3I82SS", "3I82SS"},
      {"-b 20 --height=16", "9D772633", "9D772633"},
      {"-b 89", "1540014128876", "15400141288763"},
      {"-b 8 --height=16", "K1Y6T8HEQO", "K1Y6T8HEQO"},
  };
  // zint's scale 2.5 is 5 pixels a module, brought down fivefold.
  const TTestImage print = Shrunk(Label(symbols, 2.5, 2, 30), 5);
  for (double turn : {7.0, 86.0}) {
    SCOPED_TRACE(turn);
    const TTestImage photo =
        test::WithGaussianNoise(test::WithLevels(test::Turned(print, turn, 255), 40, 220), 3, 5);
    EXPECT_EQ(ScanAllTexts(photo), TextsOf(symbols));
  }
}

}  // namespace
}  // namespace quillon
