// A whole scan of an image made from the input (see fuzz::ReadScanInput): option bits 0 and 1
// ask for TRY_HARDER and PURE_BARCODE, bits 3 to 6 pick the format.
#include <array>
#include <cstdint>

#include "FuzzSupport.h"
#include "scan/ScanManager.h"

using namespace quillon;

namespace {

constexpr std::array<TBarcodeFormat, 9> FORMATS = {
    TBarcodeFormat::AUTO,    TBarcodeFormat::QR_CODE, TBarcodeFormat::CODE_128,
    TBarcodeFormat::CODE_93, TBarcodeFormat::ITF,     TBarcodeFormat::EAN_13,
    TBarcodeFormat::EAN_8,   TBarcodeFormat::UPC_A,   TBarcodeFormat::ALL_1D};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto input = fuzz::ReadScanInput(data, size);
  if (!input) return 0;
  const uint8_t options = input->options;
  const TBarcodeFormat format = FORMATS[((options >> 3) & 15) % FORMATS.size()];
  THintDictionary hints;
  if (options & 1) hints.Add(TDecodeHintType::TRY_HARDER);
  if (options & 2) hints.Add(TDecodeHintType::PURE_BARCODE);
  TScanManager manager(format, &hints);
  fuzz::ExpectOnlyMalformedDataReports([&] {
    if (const auto result = manager.Scan(TBitmapView{input->bgra.data(), input->width, input->height}))
      fuzz::ExpectSoundResult(*result, input->width, input->height);
  });
  return 0;
}
