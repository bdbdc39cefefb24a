#include <gtest/gtest.h>

#include <memory>

#include "core/RGBLuminanceSource.h"
#include "scan/ScanState.h"
#include "support/TestImages.h"

namespace quillon {
namespace {

std::unique_ptr<TReadResult> Reading(TBarcodeFormat format, std::string text,
                                     std::initializer_list<std::pair<float, float>> points) {
  TResultPoints list;
  for (const auto& [x, y] : points) list.push_back(std::make_shared<TResultPoint>(x, y));
  return std::make_unique<TReadResult>(std::move(text), TByteArray{}, std::move(list), format);
}

// A retail reading along a DataBar symbol's bars is a misreading of them and is dropped,
// whether it came before or after the DataBar reading; retail symbols beside the DataBar
// one, or across its rows, stay. The DataBar symbol is a row from (100, 100) to (292, 100)
// (96 modules of 2 pixels), or a stacked one whose rows' lines run 70 pixels apart.
TEST(ScanState, DropsRetailReadingsOnDataBarBars) {
  struct Case {
    const char* name;
    bool stacked;
    std::initializer_list<std::pair<float, float>> retail;
    bool kept;
  };
  const Case cases[] = {
      {"along the row", false, {{120, 110}, {254, 110}}, false},
      {"along the row, read backwards", false, {{254, 92}, {120, 92}}, false},
      {"in the stacked symbol's second row", true, {{110, 168}, {200, 168}}, false},
      {"beside the row", false, {{330, 100}, {520, 100}}, true},
      {"above the row", false, {{100, 10}, {290, 10}}, true},
      {"below the stacked symbol", true, {{100, 260}, {290, 260}}, true},
      {"across the row", false, {{190, 40}, {190, 160}}, true},
  };
  const test::TTestImage image = test::TTestImage::Grey(600, 400, 255);
  for (const Case& c : cases) {
    for (const bool dataBarFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (dataBarFirst ? ", DataBar first" : ", retail first"));
      TScanState state(std::make_shared<TRGBLuminanceSource>(image.view(), image.width, image.height),
                       nullptr, true);
      const auto dataBar = [&] {
        return c.stacked ? Reading(TBarcodeFormat::DATABAR, "0109521234543213",
                                   {{100, 100}, {196, 100}, {196, 170}, {100, 170}})
                         : Reading(TBarcodeFormat::DATABAR, "0109521234543213", {{100, 100}, {292, 100}});
      };
      const auto retail = [&] { return Reading(TBarcodeFormat::EAN_8, "12345670", c.retail); };
      if (dataBarFirst) state.Add(dataBar());
      state.Add(retail());
      if (!dataBarFirst) state.Add(dataBar());
      ASSERT_EQ(state.Results().size(), c.kept ? 2u : 1u);
      EXPECT_EQ(state.Results().front()->BarcodeFormat(),
                c.kept && !dataBarFirst ? TBarcodeFormat::EAN_8 : TBarcodeFormat::DATABAR);
    }
  }
}

}  // namespace
}  // namespace quillon
