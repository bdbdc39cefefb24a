#include "scan/ScanManager.h"

#include <exception>

#include "core/Exceptions.h"
#include "core/RGBLuminanceSource.h"

namespace quillon {
namespace {

std::shared_ptr<TLuminanceSource> SourceOf(const TBitmapView& bitmap) {
  return std::make_shared<TRGBLuminanceSource>(bitmap, bitmap.width, bitmap.height);
}

}  // namespace

TScanManager::TScanManager(TBarcodeFormat format, const THintDictionary* callerHints,
                           TScanPassSet skipped)
    : skipped_(skipped), FMultiFormatReader(std::make_unique<TMultiFormatReader>()) {
  if (format != TBarcodeFormat::AUTO)
    hints.Add(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{format});
  if (callerHints != nullptr)
    for (const auto& [key, value] : *callerHints) hints.Add(key, value);
  FMultiFormatReader->Sethints(&hints);
}

std::unique_ptr<TReadResult> TScanManager::Scan(const TBitmapView& pBitmapForScan) {
  return Scan(SourceOf(pBitmapForScan));
}

std::unique_ptr<TReadResult> TScanManager::Scan(std::shared_ptr<TLuminanceSource> luminance) {
  auto results = run(std::move(luminance), false);
  if (results.empty()) return nullptr;
  return std::move(results.front());
}

std::vector<std::unique_ptr<TReadResult>> TScanManager::ScanAll(
    const TBitmapView& pBitmapForScan) {
  return ScanAll(SourceOf(pBitmapForScan));
}

std::vector<std::unique_ptr<TReadResult>> TScanManager::ScanAll(
    std::shared_ptr<TLuminanceSource> luminance) {
  return run(std::move(luminance), true);
}

std::vector<std::unique_ptr<TReadResult>> TScanManager::run(
    std::shared_ptr<TLuminanceSource> luminance, bool wantAll) {
  TScanState state(std::move(luminance), &hints, wantAll);
  std::exception_ptr partsError;
  try {
    state.Add(FMultiFormatReader->Decode(state.HybridBitmap(), true));
  } catch (const TGeneralError&) {
    // The readers' path met malformed data; the further passes may still read the symbol.
    partsError = std::current_exception();
  }
  RunScanPasses(state, skipped_);
  if (state.Results().empty() && partsError && !wantAll) std::rethrow_exception(partsError);
  return state.TakeResults();
}

}  // namespace quillon
