// Every symbol of an image made from the input (see fuzz::ReadScanInput): option bit 0 asks
// for TRY_HARDER, bit 1 restricts the scan to QR Code, bits 3 to 6 name further passes to
// skip (one bit each, in their order). Each result must be sound and none repeat another.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "scan/ScanManager.h"
#include "scan/ScanPasses.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto input = fuzz::ReadScanInput(data, size);
  if (!input) return 0;
  const uint8_t options = input->options;
  THintDictionary hints;
  if (options & 1) hints.Add(TDecodeHintType::TRY_HARDER);
  TScanPassSet skip;
  const auto passes = ScanPasses();
  for (size_t k = 0; k < passes.size() && k < 4; ++k)
    if (options & (8 << k)) skip.add(passes[k]);
  TScanManager manager(options & 2 ? TBarcodeFormat::QR_CODE : TBarcodeFormat::AUTO, &hints,
                       skip);
  const auto results = manager.ScanAll(TBitmapView{input->bgra.data(), input->width, input->height});
  for (size_t i = 0; i < results.size(); ++i) {
    fuzz::ExpectSoundResult(*results[i], input->width, input->height);
    // A repeat is the same text with its points on the other's: ScanAll keeps one.
    for (size_t j = 0; j < i; ++j)
      if (results[j]->Text() == results[i]->Text() &&
          results[j]->BarcodeFormat() == results[i]->BarcodeFormat() &&
          results[j]->ResultPoints() == results[i]->ResultPoints())
        std::abort();
  }
  return 0;
}
