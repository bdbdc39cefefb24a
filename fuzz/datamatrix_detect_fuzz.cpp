// The Data Matrix reader alone on an image made from the input (see fuzz::ReadScanInput): its
// shapes, side fits, timing counts and grids on any pixels; option bit 0 asks for TRY_HARDER,
// which adds the search for dotted symbols.
#include <cstdint>

#include "FuzzSupport.h"
#include "scan/ScanManager.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto input = fuzz::ReadScanInput(data, size);
  if (!input) return 0;
  THintDictionary hints;
  if (input->options & 1) hints.Add(TDecodeHintType::TRY_HARDER);
  TScanManager manager(TBarcodeFormat::DATA_MATRIX, &hints);
  fuzz::ExpectOnlyMalformedDataReports([&] {
    for (const auto& result :
         manager.ScanAll(TBitmapView{input->bgra.data(), input->width, input->height}))
      fuzz::ExpectSoundResult(*result, input->width, input->height);
  });
  return 0;
}
