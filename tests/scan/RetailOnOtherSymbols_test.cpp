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

// A retail reading on another symbol's bars is a misreading of them and is dropped, whether it
// came before or after that symbol's reading; retail symbols beside it, or across a DataBar
// symbol's rows, stay. The DataBar symbol is a row from (100, 100) to (292, 100) (96 modules of
// 2 pixels), or a stacked one whose rows' lines run 70 pixels apart; the MicroPDF417 and PDF417
// symbols are the box of a tilted MicroPDF417 whose row of 1.5-pixel modules once read as an
// EAN-8.
TEST(ScanState, DropsRetailReadingsOnOtherSymbolsBars) {
  using Points = std::initializer_list<std::pair<float, float>>;
  const Points row = {{100, 100}, {292, 100}};
  const Points stacked = {{100, 100}, {196, 100}, {196, 170}, {100, 170}};
  const Points box = {{31.96f, 102.75f}, {178.87f, 81.12f}, {183.31f, 111.27f}, {36.4f, 132.9f}};
  struct Case {
    const char* name;
    TBarcodeFormat format;
    Points symbol;
    Points retail;
    bool kept;
  };
  const Case cases[] = {
      {"along the row", TBarcodeFormat::DATABAR, row, {{120, 110}, {254, 110}}, false},
      {"along the row, read backwards", TBarcodeFormat::DATABAR, row, {{254, 92}, {120, 92}}, false},
      {"in the stacked symbol's second row", TBarcodeFormat::DATABAR, stacked,
       {{110, 168}, {200, 168}}, false},
      {"beside the row", TBarcodeFormat::DATABAR, row, {{330, 100}, {520, 100}}, true},
      {"above the row", TBarcodeFormat::DATABAR, row, {{100, 10}, {290, 10}}, true},
      {"below the stacked symbol", TBarcodeFormat::DATABAR, stacked, {{100, 260}, {290, 260}}, true},
      {"across the row", TBarcodeFormat::DATABAR, row, {{190, 40}, {190, 160}}, true},
      {"along a MicroPDF417 row", TBarcodeFormat::MICRO_PDF417, box, {{178, 102}, {42, 102}}, false},
      {"along a PDF417 row", TBarcodeFormat::PDF417, box, {{178, 102}, {42, 102}}, false},
      {"beside the MicroPDF417", TBarcodeFormat::MICRO_PDF417, box, {{200, 60}, {330, 60}}, true},
      {"below the PDF417", TBarcodeFormat::PDF417, box, {{40, 150}, {180, 150}}, true},
  };
  const test::TTestImage image = test::TTestImage::Grey(600, 400, 255);
  for (const Case& c : cases) {
    for (const bool symbolFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (symbolFirst ? ", symbol first" : ", retail first"));
      TScanState state(std::make_shared<TRGBLuminanceSource>(image.view(), image.width, image.height),
                       nullptr, true);
      const auto symbol = [&] { return Reading(c.format, "0109521234543213", c.symbol); };
      const auto retail = [&] { return Reading(TBarcodeFormat::EAN_8, "12345670", c.retail); };
      if (symbolFirst) state.Add(symbol());
      state.Add(retail());
      if (!symbolFirst) state.Add(symbol());
      ASSERT_EQ(state.Results().size(), c.kept ? 2u : 1u);
      EXPECT_EQ(state.Results().front()->BarcodeFormat(),
                c.kept && !symbolFirst ? TBarcodeFormat::EAN_8 : c.format);
    }
  }
}

}  // namespace
}  // namespace quillon
