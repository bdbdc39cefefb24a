#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/BinaryBitmap.h"
#include "core/DecodeHintType.h"
#include "core/LuminanceSource.h"
#include "core/ReadResult.h"

namespace quillon {

// What the passes of one scan share: the greyscale image (converted once), the hints, images
// derived from the greyscale that several passes use (memoised by name), and the results
// found so far. Built per scan and used by one thread.
class TScanState {
 public:
  // hints may be null; luminance must not be. wantAll: every symbol, not just the first.
  // threads: how many may make the images a large frame shares (the same for any count).
  TScanState(std::shared_ptr<TLuminanceSource> luminance, const THintDictionary* hints,
             bool wantAll, int threads = 1);

  const std::shared_ptr<TLuminanceSource>& Luminance() const { return luminance_; }
  int Width() const { return luminance_->Width(); }
  int Height() const { return luminance_->Height(); }
  const THintDictionary* Hints() const { return hints_; }
  bool WantAll() const { return wantAll_; }

  // True when the hints let format be read: no POSSIBLE_FORMATS, or a list holding it (or,
  // for a linear format, ALL_1D).
  bool Requested(TBarcodeFormat format) const;
  // True when the hints let some format read whose passes are of that group (its row's
  // passGroup in the symbology table).
  bool RequestsGroup(std::string_view passGroup) const;

  // Adds a result unless it repeats one already found (same format and text, centres
  // within the larger result's extent); true when it was added.
  bool Add(std::unique_ptr<TReadResult> result);
  // True once a first-symbol scan has its symbol: later passes return at once.
  bool Satisfied() const { return !wantAll_ && !results_.empty(); }
  const std::vector<std::unique_ptr<TReadResult>>& Results() const { return results_; }
  std::vector<std::unique_ptr<TReadResult>> TakeResults() { return std::move(results_); }

  // The readers' own binarization of the greyscale (hybrid), shared with the passes so that
  // its black matrix is computed once per scan.
  TBinaryBitmap& HybridBitmap();

  // The value memoised under key, made by make() on first use; the state owns it.
  template <typename T>
  T& Memo(const std::string& key, const std::function<std::unique_ptr<T>()>& make) {
    auto it = memo_.find(key);
    if (it == memo_.end()) it = memo_.emplace(key, std::shared_ptr<void>(make())).first;
    return *static_cast<T*>(it->second.get());
  }

 private:
  std::shared_ptr<TLuminanceSource> luminance_;
  const THintDictionary* hints_;
  bool wantAll_;
  int threads_;
  std::vector<std::unique_ptr<TReadResult>> results_;
  std::unordered_map<std::string, std::shared_ptr<void>> memo_;
};

}  // namespace quillon
