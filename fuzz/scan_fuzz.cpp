// A whole scan of an image made from the input: two bytes of options, then the pixels, either
// one grey byte each or eight black-and-white pixels a byte (most significant bit first, set
// black), the latter so that mutations move whole modules and bars. The width comes from the options, the
// height from the pixels there are; both stay at most 512.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "scan/ScanManager.h"

using namespace quillon;

namespace {

constexpr int MAX_SIDE = 512;

constexpr std::array<TBarcodeFormat, 9> FORMATS = {
    TBarcodeFormat::AUTO,    TBarcodeFormat::QR_CODE, TBarcodeFormat::CODE_128,
    TBarcodeFormat::CODE_93, TBarcodeFormat::ITF,     TBarcodeFormat::EAN_13,
    TBarcodeFormat::EAN_8,   TBarcodeFormat::UPC_A,   TBarcodeFormat::ALL_1D};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t options = data[0];
  const bool tryHarder = options & 1;
  const bool pureBarcode = options & 2;
  const bool bitPixels = options & 4;
  const TBarcodeFormat format = FORMATS[((options >> 3) & 15) % FORMATS.size()];
  const int width = (data[1] | (options & 0x80) << 1) + 1;
  const uint8_t* pixels = data + 2;
  const size_t pixelCount = bitPixels ? (size - 2) * 8 : size - 2;
  const int height = static_cast<int>(std::min<size_t>(pixelCount / width, MAX_SIDE));
  if (height == 0) return 0;

  std::vector<uint8_t> bgra(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    const uint8_t grey = bitPixels ? ((pixels[i / 8] >> (7 - i % 8)) & 1 ? 0 : 255) : pixels[i];
    bgra[i * 4] = bgra[i * 4 + 1] = bgra[i * 4 + 2] = grey;
    bgra[i * 4 + 3] = 255;
  }
  THintDictionary hints;
  if (tryHarder) hints.Add(TDecodeHintType::TRY_HARDER);
  if (pureBarcode) hints.Add(TDecodeHintType::PURE_BARCODE);
  TScanManager manager(format, &hints);
  fuzz::ExpectOnlyMalformedDataReports([&] {
    if (const auto result = manager.Scan(TBitmapView{bgra.data(), width, height}))
      fuzz::ExpectSoundResult(*result, width, height);
  });
  return 0;
}
