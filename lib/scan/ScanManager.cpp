#include "scan/ScanManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

#include "core/Bands.h"
#include "core/Exceptions.h"
#include "core/RGBLuminanceSource.h"
#include "scan/BullseyePasses.h"
#include "scan/DataMatrixPasses.h"
#include "scan/DerivedImages.h"
#include "scan/Symbologies.h"

namespace quillon {
namespace {

// Images of fewer pixels are scanned whole: a 1080p frame's readers cost less than the
// threads would save.
constexpr int64_t kRegionScanPixels = int64_t{4} << 20;
// Tiles added around a group of structure: its quiet zone, the binarizer's five-block window,
// and modules so large that their insides are empty tiles.
constexpr int kRegionMargin = 2;
// Regions covering more of the image than this save nothing over scanning it whole, and a
// region's symbols would be judged on less context than the whole image gives.
constexpr double kMaxRegionShare = 0.75;

std::shared_ptr<TLuminanceSource> SourceOf(const TBitmapView& bitmap) {
  return std::make_shared<TRGBLuminanceSource>(bitmap, bitmap.width, bitmap.height);
}

std::shared_ptr<TLuminanceSource> CropOf(const TLuminanceSource& source, const TPixelRect& r) {
  const std::shared_ptr<const TLuminances> all = source.Matrix();
  auto crop = std::make_shared<TLuminances>(static_cast<size_t>(r.width) * r.height);
  for (int y = 0; y < r.height; ++y)
    std::memcpy(crop->data() + static_cast<size_t>(y) * r.width,
                all->data() + static_cast<size_t>(r.top + y) * source.Width() + r.left, r.width);
  return std::make_shared<TRGBLuminanceSource>(std::move(crop), r.width, r.height);
}

}  // namespace

TScanManager::TScanManager(TBarcodeFormat format, const THintDictionary* callerHints,
                           TScanPassSet skipped, TScanBudget budget)
    : skipped_(skipped),
      budget_(budget),
      FMultiFormatReader(std::make_unique<TMultiFormatReader>()) {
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
  TScanState state(std::move(luminance), &hints, wantAll, budget_.threads);
  if (!wantAll || !scanRegions(state)) scanImage(state, *FMultiFormatReader);
  return state.TakeResults();
}

void TScanManager::scanImage(TScanState& state, TMultiFormatReader& readers) const {
  // A symbol of modules is made of edges: where the binarized frame has none but specks and
  // pixel noise, only the linear readers (which binarize rows their own way) can find one.
  // The tiles are counted once a 2-D search comes up, so that a linear symbol read first costs
  // no black matrix.
  const auto mayHoldMatrix = [&] {
    if (budget_.speed == TScanSpeed::Everything) return true;
    const TTileActivity* activity = HybridActivity(state);
    return activity == nullptr || activity->AnyStructure();
  };
  std::exception_ptr partsError;
  try {
    // The Data Matrix search takes the scan's shared shapes; an every-symbol scan searches
    // its matrix for Data Matrix, Aztec and MaxiCode symbols once, for this path and the
    // passes alike.
    const TMultiFormatReader::StandIn searchedOnce = [&](const TSymbology& row) {
      auto read = ReadDataMatrixFirst(state, row.format);
      return read ? std::move(read) : ReadBullseyeFirst(state, row.format);
    };
    state.Add(readers.Decode(state.HybridBitmap(), mayHoldMatrix, searchedOnce));
  } catch (const TGeneralError&) {
    // The readers' path met malformed data; the further passes may still read the symbol.
    partsError = std::current_exception();
  }
  TScanPassSet skipped = skipped_;
  if (budget_.speed == TScanSpeed::Fast) skipped |= SlowPasses();
  if (!state.Satisfied() && !mayHoldMatrix()) skipped |= MatrixPasses();
  RunScanPasses(state, skipped);
  if (state.Results().empty() && partsError && !state.WantAll())
    std::rethrow_exception(partsError);
}

bool TScanManager::scanRegions(TScanState& state) const {
  if (budget_.speed != TScanSpeed::Fast ||
      int64_t{state.Width()} * state.Height() < kRegionScanPixels)
    return false;
  const TTileActivity* activity = HybridActivity(state);
  if (activity == nullptr) return false;
  const std::vector<TPixelRect> regions = activity->StructureRegions(kRegionMargin);
  int64_t area = 0;
  for (const TPixelRect& r : regions) area += int64_t{r.width} * r.height;
  if (regions.size() < 2 || area > kMaxRegionShare * state.Width() * state.Height()) return false;

  // Each region is scanned as an image of its own, by whichever thread takes it next; the
  // results are merged in the regions' order, so they do not depend on the threads.
  std::vector<std::vector<std::unique_ptr<TReadResult>>> found(regions.size());
  std::vector<std::exception_ptr> errors(regions.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    TMultiFormatReader readers;
    readers.Sethints(&hints);
    for (size_t i; (i = next.fetch_add(1)) < regions.size();) {
      try {
        TScanState region(CropOf(*state.Luminance(), regions[i]), &hints, true);
        scanImage(region, readers);
        found[i] = region.TakeResults();
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
  RunOnThreads(std::clamp<int>(budget_.threads, 1, static_cast<int>(regions.size())), work);

  for (size_t i = 0; i < regions.size(); ++i) {
    if (errors[i]) std::rethrow_exception(errors[i]);
    for (auto& result : found[i])
      AddMoved(state, std::move(result), regions[i].left, regions[i].top);
  }
  return true;
}

}  // namespace quillon
