/*
 * Checks the Codabar reader at two levels. Zint pictures go through a whole scan, which covers the
 * hint for start and stop characters, the shortest accepted length and distortions. Rows built
 * from edited run widths go directly to DecodeRow, which pins down the limits on quiet zones and
 * gaps to a single module.
 */
#include "oned/CodaBarReader.h"

#include <gtest/gtest.h>

#include "scan/ScanManager.h"
#include "support/Rows.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::RenderZint;
using test::ScanFirst;
using test::TTestImage;

TEST(CodaBarReader, ReadsZintSymbolsWithAndWithoutStartAndStop) {
  struct Case {
    const char* name;
    std::string data;
    bool startEnd;     // RETURN_CODABAR_START_END
    std::string text;  // "(nothing)": no symbol
  };
  const Case cases[] = {
      {"digits, A to B", "A1234B", false, "1234"},
      {"with start and stop", "A1234B", true, "A1234B"},
      {"B to C", "B5678C", true, "B5678C"},
      {"C to D, dash and dollar", "C90-$D", true, "C90-$D"},
      {"D to A, the three-wide characters", "D:/.+A", true, "D:/.+A"},
      {"every character", "A0123456789-$:/.+D", false, "0123456789-$:/.+"},
      {"three are too few", "A123B", false, "(nothing)"},
  };
  test::TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THintDictionary hints;
    if (c.startEnd) hints.Add(TDecodeHintType::RETURN_CODABAR_START_END);
    auto result = ScanFirst(RenderZint(dir, "-b 18 --scale=1 -w 10", c.data), &hints);
    // Comparing against the placeholder text lets one assertion cover both outcomes; past it, a
    // null result can only be one the case expected.
    ASSERT_EQ(result ? result->Text() : "(nothing)", c.text);
    if (!result) continue;
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODABAR);
    EXPECT_TRUE(result->RawBytes().empty());
    EXPECT_EQ(result->ResultMetaData(), nullptr);
    ASSERT_EQ(result->ResultPoints().size(), 2u);
    // The symbol is upright, so the start point has to lie left of the stop point.
    EXPECT_LT(result->ResultPoints()[0]->x(), result->ResultPoints()[1]->x());
  }
}

TEST(CodaBarReader, ModuleWidthsQuietZonesBlurNoiseAndTurns) {
  test::ExpectReadsUnderDistortions("-b 18", "A40156B", "40156");
}

TEST(CodaBarReader, RowsNeedQuietZonesNarrowGapsAndAStop) {
  struct Case {
    const char* name;
    std::string data;
    // A character is 7 runs, four bars and three spaces, so runs 0 to 6 are the start character.
    // An edit must keep bars and spaces alternating: a bar put in front is therefore inserted as a
    // pair, bar then space, and the start character still begins on a bar.
    void (*edit)(std::vector<int>&);  // on the runs in modules; run 7 is the first gap
    bool found;
  };
  // Limits are tested in pairs, one module apart: 4 modules of white before the start pass and 3
  // fail, while a gap of 3 passes and 4 fails. Cutting two runs leaves the stop character with 5
  // of its 7.
  const Case cases[] = {
      {"as printed", "A40156B", [](std::vector<int>&) {}, true},
      // The start character is 10 modules: a quiet zone is 4 of them, a gap at most 3.
      {"a bar 4 modules before", "A40156B", [](std::vector<int>& r) { r.insert(r.begin(), {1, 4}); }, true},
      {"a bar 3 modules before", "A40156B", [](std::vector<int>& r) { r.insert(r.begin(), {1, 3}); }, false},
      {"gap of 3 modules", "A40156B", [](std::vector<int>& r) { r[7] = 3; }, true},
      {"gap of 4 modules", "A40156B", [](std::vector<int>& r) { r[7] = 4; }, false},
      {"stop cut off", "A40156B", [](std::vector<int>& r) { r.resize(r.size() - 2); }, false},
  };
  TCodaBarReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> runs = test::ZintRuns("-b 18", c.data);
    c.edit(runs);
    auto result = reader.DecodeRow(3, test::RowOfModules(runs, 3, 30, 30), nullptr);
    ASSERT_EQ(result != nullptr, c.found);
    if (result) {
      EXPECT_EQ(result->Text(), "40156");
    }
  }
}

}  // namespace
}  // namespace quillon
