/*
 * Merges the hints once at construction, then wraps each bitmap in a luminance source and a
 * binarizer and passes it to the one multi-format reader.
 */
#include "core/ScanManager.h"

#include "core/HybridBinarizer.h"
#include "core/RGBLuminanceSource.h"

namespace quillon {

TScanManager::TScanManager(TBarcodeFormat format, const THintDictionary* callerHints)
    : FMultiFormatReader(std::make_unique<TMultiFormatReader>()) {
  if (format != TBarcodeFormat::AUTO)
    hints.Add(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{format});
  // Added after the format, so a caller's POSSIBLE_FORMATS meets a key already present and Add
  // raises instead of overriding the restriction.
  if (callerHints != nullptr)
    for (const auto& [key, value] : *callerHints) hints.Add(key, value);
  FMultiFormatReader->Sethints(&hints);
}

std::unique_ptr<TReadResult> TScanManager::Scan(const TBitmapView& pBitmapForScan) {
  auto source = std::make_shared<TRGBLuminanceSource>(pBitmapForScan, pBitmapForScan.width,
                                                      pBitmapForScan.height);
  TBinaryBitmap image(std::make_shared<THybridBinarizer>(std::move(source)));
  return FMultiFormatReader->Decode(image, true);
}

}  // namespace quillon
