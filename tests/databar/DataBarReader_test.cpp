#include "databar/DataBarReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "databar/DataBarRow.h"
#include "scan/ScanManager.h"
#include "support/Bwipp.h"
#include "support/Distortions.h"
#include "support/Rows.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::RenderZint;
using test::TTestImage;

// '|' for the GS1 separator, so that the cases read as printed.
std::string Separated(std::string text) {
  std::replace(text.begin(), text.end(), '|', '\x1D');
  return text;
}

std::string TextOf(const std::unique_ptr<TReadResult>& result) {
  return result ? result->Text() : "(nothing)";
}

// Every kind by content: the compressed encodations of Expanded, its general-purpose field in
// each of its modes, and stacked symbols of one to eleven pairs a row.
TEST(DataBarReader, ReadsZintSymbols) {
  using F = TBarcodeFormat;
  struct Case {
    const char* name;
    const char* options;
    std::string data;
    std::string text;
    TBarcodeFormat format;
  };
  const Case cases[] = {
      {"omnidirectional", "-b DBAR_OMN", "0952123454321", "0109521234543213", F::DATABAR},
      {"largest value", "-b DBAR_OMN", "9999999999999", "0199999999999997", F::DATABAR},
      {"zero", "-b DBAR_OMN", "0000000000000", "0100000000000000", F::DATABAR},
      {"truncated", "-b DBAR_OMN --height=13", "1234567890123", "0112345678901231", F::DATABAR},
      {"stacked", "-b DBAR_STK", "0952123454321", "0109521234543213", F::DATABAR},
      {"stacked omnidirectional", "-b DBAR_OMNSTK", "1234567890123", "0112345678901231",
       F::DATABAR},
      {"limited", "-b DBAR_LTD", "0952123454321", "0109521234543213", F::DATABAR_LIMITED},
      {"limited, largest value", "-b DBAR_LTD", "1999999999999", "0119999999999991",
       F::DATABAR_LIMITED},
      {"GTIN alone", "-b DBAR_EXP", "[01]09521234543213", "0109521234543213",
       F::DATABAR_EXPANDED},
      {"GTIN and general purpose", "-b DBAR_EXP", "[01]09521234543213[17]250101[10]ABC",
       "01095212345432131725010110ABC", F::DATABAR_EXPANDED},
      {"weight in kg", "-b DBAR_EXP", "[01]99521234543216[3103]001750",
       "01995212345432163103001750", F::DATABAR_EXPANDED},
      {"weight in lb", "-b DBAR_EXP", "[01]99521234543216[3202]001750",
       "01995212345432163202001750", F::DATABAR_EXPANDED},
      {"weight in lb over 9999", "-b DBAR_EXP", "[01]99521234543216[3203]021750",
       "01995212345432163203021750", F::DATABAR_EXPANDED},
      {"weight and date", "-b DBAR_EXP", "[01]99521234543216[3102]001750[11]250101",
       "0199521234543216310200175011250101", F::DATABAR_EXPANDED},
      {"weight in lb and expiry", "-b DBAR_EXP", "[01]99521234543216[3205]099999[17]251231",
       "0199521234543216320509999917251231", F::DATABAR_EXPANDED},
      {"price", "-b DBAR_EXP", "[01]99521234543216[3922]12345", "0199521234543216392212345",
       F::DATABAR_EXPANDED},
      {"price and currency", "-b DBAR_EXP", "[01]99521234543216[3932]97812345",
       "0199521234543216393297812345", F::DATABAR_EXPANDED},
      {"general purpose alone", "-b DBAR_EXP", "[10]ABC[21]XYZ", "10ABC|21XYZ",
       F::DATABAR_EXPANDED},
      {"alphanumeric punctuation", "-b DBAR_EXP", "[10]AB-C.*/,[21]0123", "10AB-C.*/,|210123",
       F::DATABAR_EXPANDED},
      {"ISO 646", "-b DBAR_EXP", "[21]a b_c?!%&()+:;<=>\"'", "21a b_c?!%&()+:;<=>\"'",
       F::DATABAR_EXPANDED},
      {"odd digit count", "-b DBAR_EXP", "[90]1", "901", F::DATABAR_EXPANDED},
      {"stacked, one pair a row", "-b DBAR_EXPSTK --cols=1",
       "[01]09521234543213[10]ABCDEF123456[21]abcdefghij[17]251231",
       "010952123454321310ABCDEF123456|21abcdefghij|17251231", F::DATABAR_EXPANDED},
      {"stacked, three pairs a row", "-b DBAR_EXPSTK --cols=3",
       "[01]09521234543213[10]ABCDEF123456[21]abcdefghij[17]251231",
       "010952123454321310ABCDEF123456|21abcdefghij|17251231", F::DATABAR_EXPANDED},
      {"stacked, two rows", "-b DBAR_EXPSTK --cols=2", "[01]09521234543213[3103]001750",
       "01095212345432133103001750", F::DATABAR_EXPANDED},
      {"longest", "-b DBAR_EXPSTK --cols=4",
       "[01]09521234543213[10]12345678901234567890[21]ABCDEFGHIJ",
       "01095212345432131012345678901234567890|21ABCDEFGHIJ", F::DATABAR_EXPANDED},
  };
  const test::TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* scale : {"--scale=1", "--scale=1.5"}) {
      SCOPED_TRACE(scale);
      const TTestImage image = RenderZint(dir, std::string(c.options) + " --quietzones " + scale, c.data);
      const auto result = test::ScanFirst(image);
      ASSERT_EQ(TextOf(result), Separated(c.text));
      EXPECT_EQ(result->BarcodeFormat(), c.format);
      const auto turned = test::ScanFirst(test::Rotated180(image));
      EXPECT_EQ(TextOf(turned), Separated(c.text)) << "upside down";
    }
  }
}

// The PostScript writer's symbols through Ghostscript: every kind at two and three pixels a
// module, where its bars print about half a module wider than their modules and its spaces
// that much narrower; a finder matched without taking that spread out is missed.
TEST(DataBarReader, ReadsPostScriptWriterSymbols) {
  struct Case {
    const char* encoder;
    const char* data;
    const char* options;
    const char* text;
  };
  const Case cases[] = {
      {"databaromni", "(01)09521234543213", "", "0109521234543213"},
      {"databartruncated", "(01)15012345678907", "", "0115012345678907"},
      {"databarstacked", "(01)95012345678903", "", "0195012345678903"},
      {"databarstackedomni", "(01)00614141999996", "", "0100614141999996"},
      {"databarlimited", "(01)15012345678907", "", "0115012345678907"},
      {"databarexpanded", "(01)95012345678903(3103)000123", "", "01950123456789033103000123"},
      {"databarexpanded", "(01)09521234543213(10)ABC-12/x", "", "010952123454321310ABC-12/x"},
      {"databarexpandedstacked", "(01)95012345678903(17)260131(10)LOT7", "segments=4",
       "01950123456789031726013110LOT7"},
      {"databarexpandedstacked", "(10)ABC(21)12345", "segments=2", "10ABC|2112345"},
  };
  const test::TTempDir dir;
  for (const Case& c : cases) {
    for (const int scale : {2, 3}) {
      SCOPED_TRACE(std::string(c.encoder) + " " + c.data + " at " + std::to_string(scale));
      const TTestImage image = test::RenderBwipp(dir, c.encoder, c.data, c.options, scale, 360 * scale);
      EXPECT_EQ(TextOf(test::ScanFirst(image)), Separated(c.text));
    }
  }
}

TEST(DataBarReader, ModuleWidthsQuietZonesBlurNoiseAndTurns) {
  test::ExpectReadsUnderDistortions("-b DBAR_OMN", "0952123454321", "0109521234543213");
  test::ExpectReadsUnderDistortions("-b DBAR_EXP", "[01]09521234543213[10]ABC123",
                                    "010952123454321310ABC123");
}

// A reading whose checksum fails gives nothing, never another text: each element of a
// symbol's row widened by one module in turn (its neighbour narrowed to keep the rest in
// place), the row seen twice.
TEST(DataBarReader, MalformedRowsGiveNothing) {
  for (const char* kind : {"-b DBAR_OMN", "-b DBAR_LTD", "-b DBAR_EXP"}) {
    SCOPED_TRACE(kind);
    const std::string data = std::string(kind) == "-b DBAR_EXP" ? "[10]ABC" : "0952123454321";
    const std::vector<int> runs = test::ZintRuns(kind, data);
    ASSERT_FALSE(runs.empty());
    int read = 0;
    for (size_t i = 1; i + 2 < runs.size(); ++i) {
      if (runs[i + 1] < 2) continue;
      std::vector<int> changed = runs;
      ++changed[i];
      --changed[i + 1];
      TDataBarReader reader(nullptr);
      const TBitArray row = test::RowOfModules(changed, 3, 30, 60);
      reader.DecodeRow(row, {});
      const auto result = reader.DecodeRow(row, {});  // seen twice
      // Only a change the reading does not depend on (a guard, or an element rounding puts
      // back) reads, and then as the symbol itself.
      if (result) {
        ++read;
        EXPECT_EQ(result->Text(), data[0] == '[' ? "10ABC" : "0109521234543213") << i;
      }
    }
    EXPECT_LE(read, 2);
  }
}

// A stacked symbol's halves on separate rows join; two symbols' halves never mix, whatever order
// the rows come in.
TEST(DataBarReader, PairsJoinAcrossRowsOfTheirOwnSymbol) {
  const std::vector<int> first = test::ZintRuns("-b DBAR_OMN", "0952123454321");
  const std::vector<int> second = test::ZintRuns("-b DBAR_OMN", "1234567890123");
  // The halves: the left one ends after its inner character (with the first bar of the
  // right half), the right one starts at that bar.
  const auto half = [](const std::vector<int>& runs, bool left) {
    std::vector<int> part(left ? runs.begin() : runs.begin() + 22, left ? runs.begin() + 23 : runs.end());
    return part;
  };
  TDataBarReader reader(nullptr);
  // Each half on two rows, the right half's below the left's: a pair counts once seen twice.
  // The second symbol lies beside the first.
  const auto rows = [&](const std::vector<int>& runs, bool left) {
    const TBitArray row = test::RowOfModules(half(runs, left), 2, 20, 20);
    const TRowPlacement placement{&runs == &first ? 0.0f : 150.0f, left ? 0.0f : 14.0f, 1, 0};
    EXPECT_FALSE(reader.DecodeRow(row, placement));
    return reader.DecodeRow(row, placement);
  };
  EXPECT_FALSE(rows(first, true));
  EXPECT_FALSE(rows(second, false));
  EXPECT_EQ(TextOf(rows(first, false)), "0109521234543213");
  EXPECT_EQ(TextOf(rows(second, true)), "0112345678901231");
  reader.Reset();
  EXPECT_FALSE(rows(first, false));
}

// Halves join only where a symbol's halves lie: the inner ends meeting on one row, or the right
// half's row below the left one's, as stacked. Elsewhere they are pairs of other symbols (an
// Expanded symbol's pairs misread as halves pass the checksum one time in 79).
TEST(DataBarReader, HalvesJoinOnlyWhereOneSymbolsLie) {
  const std::vector<int> runs = test::ZintRuns("-b DBAR_OMN", "0952123454321");
  const TBitArray left = test::RowOfModules({runs.begin(), runs.begin() + 23}, 2, 20, 20);
  const TBitArray right = test::RowOfModules({runs.begin() + 22, runs.end()}, 2, 20, 20);
  // Where the right half's row starts for its inner end to meet the left half's.
  float meet = 0;
  for (int i = 0; i < 22; ++i) meet += 2.0f * runs[i];
  struct Case {
    const char* name;
    TRowPlacement right;
    bool reads;
  };
  const Case kCases[] = {
      {"one row", {meet, 0, 1, 0}, true},
      {"stacked", {0, 14, 1, 0}, true},
      {"right half's row above", {0, -14, 1, 0}, false},
      {"right half beyond the row's end", {meet + 60, 0, 1, 0}, false},
      {"inner ends further apart than bars are high", {meet, 120, 1, 0}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TDataBarReader reader(nullptr);
    for (const auto& [row, placement] : {std::pair{&left, TRowPlacement{}}, std::pair{&left, TRowPlacement{}},
                                         std::pair{&right, c.right}})
      EXPECT_FALSE(reader.DecodeRow(*row, placement));
    EXPECT_EQ(TextOf(reader.DecodeRow(right, c.right)), c.reads ? "0109521234543213" : "(nothing)");
  }
}

// A symbol read keeps its place: another reading there is a misreading of its bars, which
// would pass a DataBar checksum by chance (one in 79, or 89 for Limited) and give a second,
// wrong text. Elsewhere an equal reading is another symbol's. Each pair of symbols here
// shares what a line sees first (the DataBar left half, the Expanded first pair).
TEST(DataBarReader, ReadSymbolsKeepTheirPlace) {
  struct Case {
    const char* options;
    const char* first;
    const char* second;
    std::string firstText;
    std::string secondText;
  };
  const Case kCases[] = {
      {"-b DBAR_OMN", "0952123454321", "0952123454332", "0109521234543213", "0109521234543329"},
      {"-b DBAR_LTD", "0952123454321", "0952123454332", "0109521234543213", "0109521234543329"},
      {"-b DBAR_EXP", "[01]09521234543213[10]AB", "[01]09521234543213[10]CD", "010952123454321310AB",
       "010952123454321310CD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    const TBitArray first = test::RowOfModules(test::ZintRuns(c.options, c.first), 2, 20, 20);
    const TBitArray second = test::RowOfModules(test::ZintRuns(c.options, c.second), 2, 20, 20);
    TDataBarReader reader(nullptr);
    const auto twice = [&](const TBitArray& row, float y) {
      const TRowPlacement placement{0, y, 1, 0};
      EXPECT_FALSE(reader.DecodeRow(row, placement));
      return reader.DecodeRow(row, placement);
    };
    EXPECT_EQ(TextOf(twice(first, 10)), c.firstText);
    EXPECT_FALSE(twice(second, 12));
    EXPECT_EQ(TextOf(twice(second, 500)), c.secondText);
  }
}

// A result's points are the box round its symbol's bars, whatever line read it: a line's ends
// alone let a misreading on the bars' far part (a UPC-E along a tilted symbol's top) pass
// for another symbol. Every dark pixel lies in the box, and the box is not much larger.
TEST(DataBarReader, ResultsBoxTheirBars) {
  struct Case {
    const char* options;
    const char* data;
  };
  const Case kCases[] = {
      {"-b DBAR_OMN", "0952123454321"},
      {"-b DBAR_OMN --height=13", "0952123454321"},
      {"-b DBAR_OMNSTK", "0952123454321"},
      {"-b DBAR_LTD", "1000000000009"},
      {"-b DBAR_EXP", "[01]09521234543213[3103]000123"},
      {"-b DBAR_EXPSTK --cols=2", "[01]09521234543213[10]LOT42"},
  };
  constexpr float kModule = 3;
  const test::TTempDir dir;
  for (const Case& c : kCases) {
    const TTestImage upright = test::OnCanvas(
        RenderZint(dir, std::string(c.options) + " --quietzones --notext --scale=1.5", c.data), 30, 255);
    // The bars' own rectangle, upright.
    int left = upright.width, right = 0, top = upright.height, bottom = 0;
    for (int y = 0; y < upright.height; ++y)
      for (int x = 0; x < upright.width; ++x)
        if (upright.grey(x, y) < 128) {
          left = std::min(left, x);
          right = std::max(right, x + 1);
          top = std::min(top, y);
          bottom = std::max(bottom, y + 1);
        }
    const double bars = static_cast<double>(right - left) * (bottom - top);
    for (const double degrees : {0.0, 9.0}) {
      SCOPED_TRACE(std::string(c.options) + (degrees != 0 ? ", turned" : ""));
      const TTestImage image = degrees != 0 ? test::Turned(upright, degrees, 255) : upright;
      TScanManager manager;
      const auto results = manager.ScanAll(image.view());
      ASSERT_EQ(results.size(), 1u);
      const std::vector<PointF>& box = results.front()->Position();
      ASSERT_EQ(box.size(), 4u);
      const double ux = box[1].x - box[0].x, uy = box[1].y - box[0].y;
      const double vx = box[3].x - box[0].x, vy = box[3].y - box[0].y;
      const double width = std::hypot(ux, uy), height = std::hypot(vx, vy);
      ASSERT_GT(width * height, 0);
      long outside = 0;
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
          if (image.grey(x, y) >= 128) continue;
          const double u = ((x - box[0].x) * ux + (y - box[0].y) * uy) / width;
          const double v = ((x - box[0].x) * vx + (y - box[0].y) * vy) / height;
          if (u < -kModule || u > width + kModule || v < -kModule || v > height + kModule) ++outside;
        }
      EXPECT_EQ(outside, 0);
      // A line slanting across the rows makes the box no larger than the bars' own rectangle
      // and its guards.
      EXPECT_LT(width * height, 1.25 * bars);
    }
  }
}

// A small stacked symbol turned a little, on an image no larger than it: the lines along its
// short top row reach the image's corners, where lines that average across them stop short.
TEST(DataBarReader, SmallTurnedStackedSymbolReadToTheImagesBorder) {
  const test::TTempDir dir;
  const TTestImage symbol = RenderZint(dir, "-b DBAR_STK --quietzones --scale=1", "0141559550014");
  // At -18 degrees the top row's end is read only by a line of one pixel.
  for (const double degrees : {-18.0, -12.0, 12.0}) {
    SCOPED_TRACE(degrees);
    TScanManager manager;
    const auto results = manager.ScanAll(test::Turned(symbol, degrees, 255).view());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front()->Text(), "0101415595500146");
  }
}

// Every symbol of an image with several, one of each kind.
TEST(DataBarReader, EverySymbolScanFindsEach) {
  const test::TTempDir dir;
  const TTestImage images[] = {
      RenderZint(dir, "-b DBAR_OMN --quietzones --scale=1", "0952123454321"),
      RenderZint(dir, "-b DBAR_STK --quietzones --scale=1", "1234567890123"),
      RenderZint(dir, "-b DBAR_LTD --quietzones --scale=1", "1000000000009"),
      RenderZint(dir, "-b DBAR_EXPSTK --cols=2 --quietzones --scale=1", "[10]LOT42[21]S1"),
  };
  // One above the other, each on rows of its own.
  int width = 0, height = 0;
  for (const TTestImage& image : images) {
    width = std::max(width, image.width + 20);
    height += image.height + 20;
  }
  TTestImage sheet = TTestImage::Grey(width, height + 20, 255);
  int y0 = 10;
  for (const TTestImage& image : images) {
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) sheet.setGrey(10 + x, y0 + y, image.grey(x, y));
    y0 += image.height + 20;
  }
  TScanManager manager;
  std::vector<std::string> texts;
  for (const auto& result : manager.ScanAll(sheet.view())) texts.push_back(result->Text());
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"0109521234543213", "0110000000000090", "0112345678901231",
                                             Separated("10LOT42|21S1")}));
}

}  // namespace
}  // namespace quillon
