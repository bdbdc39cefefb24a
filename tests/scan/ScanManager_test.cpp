/*
 * Checks which readers a format and hints select and in what order, how bad hints are reported,
 * and that input without a symbol gives a null result. The reader tests turn a reader list into a
 * short string, so one comparison covers presence and relative order. Sethints builds that list
 * from the hints, and a decode that finds no list builds one itself. The remaining tests pass
 * blank, noisy, tiny and degenerate views to a manager and expect null each time.
 */
#include "scan/ScanManager.h"

#include <gtest/gtest.h>

#include <random>

#include "core/Exceptions.h"
#include "core/HybridBinarizer.h"
#include "core/RGBLuminanceSource.h"
#include "oned/MultiFormatOneDReader.h"
#include "qrcode/QRCodeReader.h"
#include "support/TestImages.h"

namespace quillon {
namespace {

// The reader list as letters: L for the combined linear reader, Q for the QR reader; the
// other symbologies' readers are left out.
std::string ReaderKinds(const TMultiFormatReader& reader) {
  std::string kinds;
  // A list that was never built or has been freed gives "none", which keeps it apart from a list
  // holding neither kind, which gives an empty string.
  if (reader.Readers() == nullptr) return "none";
  for (const IReaderPtr& r : *reader.Readers()) {
    if (dynamic_cast<TMultiFormatOneDReader*>(r.get())) kinds += 'L';
    else if (dynamic_cast<TQRCodeReader*>(r.get())) kinds += 'Q';
  }
  return kinds;
}

TEST(ScanManagerTest, ReaderListFollowsFormatAndHints) {
  struct Case {
    const char* name;
    TBarcodeFormat format;
    bool tryHarder;
    const char* readers;
  };
  // Formats that select neither reader alone, such as MSI, expect the same "LQ" as no restriction:
  // the full list, not an empty one.
  const Case cases[] = {
      {"no restriction", TBarcodeFormat::AUTO, false, "LQ"},
      {"QR only", TBarcodeFormat::QR_CODE, false, "Q"},
      {"EAN-13 only", TBarcodeFormat::EAN_13, false, "L"},
      {"every linear", TBarcodeFormat::ALL_1D, false, "L"},
      {"2D without reader", TBarcodeFormat::MICRO_QR, false, "LQ"},
      {"MSI is not linear here", TBarcodeFormat::MSI, false, "LQ"},
      {"extension alone", TBarcodeFormat::UPC_EAN_EXTENSION, false, "LQ"},
      {"linear trying harder", TBarcodeFormat::CODE_128, true, "L"},
      {"QR trying harder", TBarcodeFormat::QR_CODE, true, "Q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THintDictionary hints;
    if (c.tryHarder) hints.Add(TDecodeHintType::TRY_HARDER);
    TScanManager manager(c.format, &hints);
    EXPECT_EQ(ReaderKinds(manager.MultiFormatReader()), c.readers);
  }
}

// With both kinds wanted, trying harder turns the usual "LQ" into "QL".
TEST(ScanManagerTest, TryingHarderPutsTheLinearReaderLast) {
  TMultiFormatReader reader;
  THintDictionary hints;
  hints.Add(TDecodeHintType::TRY_HARDER);
  hints.Add(TDecodeHintType::POSSIBLE_FORMATS,
            TBarcodeFormatList{TBarcodeFormat::CODE_128, TBarcodeFormat::QR_CODE});
  reader.Sethints(&hints);
  EXPECT_EQ(ReaderKinds(reader), "QL");
  // The second Sethints must replace the earlier list, not add to it: "QL" becomes "Q".
  hints.Put(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{TBarcodeFormat::QR_CODE});
  reader.Sethints(&hints);
  EXPECT_EQ(ReaderKinds(reader), "Q");
}

TEST(ScanManagerTest, HintErrors) {
  THintDictionary formats;
  formats.Add(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{TBarcodeFormat::QR_CODE});
  // A specific format together with a POSSIBLE_FORMATS hint is refused here, while AUTO accepts
  // the same hint.
  EXPECT_THROW(TScanManager(TBarcodeFormat::EAN_8, &formats), TInvalidArgumentError);
  EXPECT_NO_THROW(TScanManager(TBarcodeFormat::AUTO, &formats));

  THintDictionary wrongKind;
  // The value is a string where a format list is expected, and the constructor itself must report
  // it, before any scan.
  wrongKind.Add(TDecodeHintType::POSSIBLE_FORMATS, std::string("QR_CODE"));
  EXPECT_THROW(TScanManager(TBarcodeFormat::AUTO, &wrongKind), TInvalidCastError);
}

TEST(ScanManagerTest, DecodeWithoutHintsKeepsTheList) {
  TMultiFormatReader reader;
  EXPECT_EQ(ReaderKinds(reader), "none");
  THintDictionary hints;
  hints.Add(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{TBarcodeFormat::QR_CODE});
  reader.Sethints(&hints);
  const test::TTestImage image = test::TTestImage::Grey(50, 50, 255);
  auto source = std::make_shared<TRGBLuminanceSource>(image.view(), 50, 50);
  TBinaryBitmap bitmap(std::make_shared<THybridBinarizer>(source));
  EXPECT_EQ(reader.Decode(bitmap), nullptr);
  // Decode without hints clears the stored hints but leaves the list built from them.
  EXPECT_EQ(reader.hints(), nullptr);
  EXPECT_EQ(ReaderKinds(reader), "Q");
  reader.FreeReaders();
  EXPECT_EQ(ReaderKinds(reader), "none");
  // With the list freed and the hints already cleared, DecodeWithState builds the unrestricted
  // list, hence "LQ" and not the earlier "Q".
  EXPECT_EQ(reader.DecodeWithState(bitmap), nullptr);
  EXPECT_EQ(ReaderKinds(reader), "LQ");
}

TEST(ScanManagerTest, ImagesWithoutSymbolsScanToNothing) {
  TScanManager manager;
  // The fixed seed gives the same noise on every run.
  std::mt19937 random(1);
  test::TTestImage noise = test::TTestImage::Grey(320, 240, 0);
  for (int y = 0; y < noise.height; ++y)
    for (int x = 0; x < noise.width; ++x) noise.setGrey(x, y, random() & 0xFF);
  const test::TTestImage images[] = {test::TTestImage::Grey(320, 240, 255),
                                     test::TTestImage::Grey(320, 240, 0), noise,
                                     test::TTestImage::Grey(39, 100, 128),
                                     test::TTestImage::Grey(1, 1, 0)};
  for (const auto& image : images) EXPECT_EQ(manager.Scan(image.view()), nullptr);
  EXPECT_EQ(manager.Scan(TBitmapView{}), nullptr);
  // The size is plausible but there are no pixels, so the null pointer itself must be noticed
  // before any read.
  EXPECT_EQ(manager.Scan(TBitmapView{nullptr, 64, 64}), nullptr);
}

TEST(ScanManagerTest, ImagesWithoutColumnsOrRowsScanToNothing) {
  // Rows of such an image are empty, with no pixel storage behind them, also turned.
  THintDictionary hints;
  hints.Add(TDecodeHintType::TRY_HARDER);
  TScanManager manager(TBarcodeFormat::AUTO, &hints);
  // One real pixel makes the pointer valid, so the first four views can be turned away only by
  // their zero or negative size.
  const uint8_t pixel[4] = {255, 255, 255, 255};
  const TBitmapView views[] = {{pixel, 0, 10}, {pixel, 10, 0}, {pixel, -5, 10}, {pixel, 10, -5},
                               {nullptr, 0, 300}, {nullptr, 300, 0}};
  for (const TBitmapView& view : views)
    EXPECT_EQ(manager.Scan(view), nullptr) << view.width << " x " << view.height;
}

}  // namespace
}  // namespace quillon
