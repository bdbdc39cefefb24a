// The readings a located symbol gets when its grid does not decode: format guesses and a
// second sampling by vote, through the QR reader's own path.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/BinaryBitmap.h"
#include "core/HybridBinarizer.h"
#include "core/RGBLuminanceSource.h"
#include "qrcode/QRCodeReader.h"
#include "qrcode/decoder/QRDecoder.h"
#include "qrcode/detector/Detector.h"
#include "support/QRSymbols.h"
#include "support/QrRendering.h"

namespace quillon {
namespace {

using test::TTestImage;

constexpr int kModule = 6;
constexpr int kQuiet = 4;

TBinaryBitmap Binarized(const TTestImage& image) {
  return TBinaryBitmap(std::make_shared<THybridBinarizer>(
      std::make_shared<TRGBLuminanceSource>(image.view(), image.width, image.height)));
}

// A version 3 symbol with a 2 x 2 speck of the other colour at the centre of every third
// data module: the centre samples read them wrong beyond what the level corrects, nine
// points per module do not.
TTestImage Specked(const TBitMatrix& grid) {
  TTestImage image = test::RenderUpright(grid, kModule, kQuiet);
  const int d = grid.width();
  for (int v = 0; v < d; ++v)
    for (int u = 0; u < d; ++u) {
      const bool finder = (u < 9 && v < 9) || (u >= d - 8 && v < 9) || (u < 9 && v >= d - 8);
      // Version 3's alignment pattern is centred on module (22, 22).
      const bool alignment = std::abs(u - 22) <= 2 && std::abs(v - 22) <= 2;
      if (finder || alignment || (u * 7 + v * 5) % 3 != 0) continue;
      const uint8_t speck = grid.GetBit(u, v) ? 255 : 0;
      for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
          image.setGrey((u + kQuiet) * kModule + x, (v + kQuiet) * kModule + y, speck);
    }
  return image;
}

TEST(DamageToleranceTest, FormatGuessesAndVoteReadWhatTheGridDoesNot) {
  const std::string text = "damaged but readable";
  const TBitMatrix clean = test::EncodeQr(text, 3, 'M');
  TBitMatrix formatless = clean;
  test::DamageFormatInformation(formatless, {1, 5, 9, 13});
  struct Case {
    const char* name;
    TTestImage image;
  };
  const Case kCases[] = {
      {"format information unreadable", test::RenderUpright(formatless, kModule, kQuiet)},
      {"specks on the module centres", Specked(clean)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TBinaryBitmap bitmap = Binarized(c.image);
    // The grid as first sampled does not decode.
    TDetector detector(*bitmap.BlackMatrix());
    const auto detected = detector.detect();
    ASSERT_TRUE(detected);
    EXPECT_FALSE(TQRDecoder().decode(detected->bits()));
    const auto result = TQRCodeReader().Decode(bitmap, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), text);
    ASSERT_EQ(result->ResultPoints().size(), 4u);
  }
}

}  // namespace
}  // namespace quillon
