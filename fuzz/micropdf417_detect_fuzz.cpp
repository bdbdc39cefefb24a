// The MicroPDF417 reader alone on an image made from the input (see fuzz::ReadScanInput): its
// row-address edges, lines across rows and size guesses on any pixels.
#include <cstdint>

#include "FuzzSupport.h"
#include "scan/ScanManager.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto input = fuzz::ReadScanInput(data, size);
  if (!input) return 0;
  TScanManager manager(TBarcodeFormat::MICRO_PDF417);
  fuzz::ExpectOnlyMalformedDataReports([&] {
    if (const auto result = manager.Scan(TBitmapView{input->bgra.data(), input->width, input->height}))
      fuzz::ExpectSoundResult(*result, input->width, input->height);
  });
  return 0;
}
