#include "scan/QRImagePasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qrcode/decoder/Version.h"
#include "scan/ScanManager.h"
#include "scan/ScanPasses.h"
#include "support/QRSymbols.h"
#include "support/QrRendering.h"

namespace quillon {
namespace {

using test::TTestImage;

// A scan that runs the readers' path and, of the further passes, pass alone (none when
// empty).
std::unique_ptr<TReadResult> ScanWithOnly(const TTestImage& image, const std::string& pass) {
  std::string skip = "none";
  for (const TScanPass& other : ScanPasses())
    if (other.name != pass) skip.append(",").append(other.name);
  THintDictionary hints;
  hints.Add(TDecodeHintType::SKIP_SCAN_PASSES, skip);
  TScanManager manager(TBarcodeFormat::AUTO, &hints);
  return manager.Scan(image.view());
}

TTestImage Inverted(TTestImage image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.setGrey(x, y, 255 - image.grey(x, y));
  return image;
}

// Grey levels squeezed into [low, high].
TTestImage Squeezed(TTestImage image, int low, int high) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.setGrey(x, y, low + image.grey(x, y) * (high - low) / 255);
  return image;
}

// Byte-mode text that fills a symbol of the version at level H (so it fits every level).
std::string FillingText(int version) {
  static const std::string kWords = "the quick brown fox jumps over the lazy dog ";
  const TVersion& v = *TVersion::getVersionForNumber(version);
  int data = 0;
  for (const auto& group : v.getECBlocksForLevel(TErrorCorrectionLevel::H()).getECBlocks())
    data += group.count() * group.dataCodewords();
  std::string text;
  for (int k = 0; static_cast<int>(text.size()) < std::max(1, data - 3); ++k)
    text += kWords[(k + version) % kWords.size()];
  return text;
}

// Each pass with the image it exists for: the readers' path alone reads nothing, the pass
// reads the symbol.
TEST(QRImagePassesTest, EachPassReadsWhatTheReadersMiss) {
  const std::string text = "further passes";
  const TBitMatrix small = test::EncodeQr(text, 2, 'M');
  struct Case {
    const char* pass;
    TTestImage image;
    std::string text;
  };
  std::vector<Case> cases;
  // The data holds a finder-like structure that outnumbers a corner pattern in sightings.
  cases.push_back({"qr-triples",
                   test::RenderUpright(test::EncodeQr(FillingText(21), 21, 'L'), 6),
                   FillingText(21)});
  cases.push_back({"qr-inverted", Inverted(test::RenderUpright(small, 5)), text});
  {
    // Pixel noise that a 2 x 2 mean takes down to what the local thresholds cope with.
    TTestImage noisy = test::RenderUpright(small, 6);
    test::AddNoise(noisy, 140, 5);
    cases.push_back({"qr-half", noisy, text});
  }
  {
    // Modules larger than the local thresholds' window, under noise.
    TTestImage large = test::RenderUpright(small, 16);
    test::AddNoise(large, 100, 5);
    cases.push_back({"qr-quarter", large, text});
  }
  cases.push_back({"qr-global", Squeezed(test::RenderUpright(small, 30), 90, 150), text});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    EXPECT_FALSE(ScanWithOnly(c.image, ""));
    const auto result = ScanWithOnly(c.image, c.pass);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Text(), c.text);
  }
}

}  // namespace
}  // namespace quillon
