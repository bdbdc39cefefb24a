#pragma once

#include <memory>
#include <vector>

#include "core/BitmapView.h"
#include "core/LuminanceSource.h"
#include "scan/MultiFormatReader.h"
#include "scan/ScanBudget.h"
#include "scan/ScanPasses.h"

namespace quillon {

// The entry into decoding: created once with an optional symbology restriction and hints,
// it turns each bitmap into at most one result (Scan) or into every symbol found (ScanAll).
// One scan at a time per manager; separate managers may scan on separate threads at once. A
// scan of every symbol in a large image may use budget.threads threads of its own.
class TScanManager {
 public:
  // format AUTO means no restriction. The manager copies the caller's hints. A caller's
  // POSSIBLE_FORMATS together with a format other than AUTO raises TInvalidArgumentError.
  // The further passes in skipped never run.
  explicit TScanManager(TBarcodeFormat format = TBarcodeFormat::AUTO,
                        const THintDictionary* hints = nullptr, TScanPassSet skipped = {},
                        TScanBudget budget = {});
  // The reader keeps a pointer to the manager's own hints, so a manager stays where it is.
  TScanManager(const TScanManager&) = delete;
  TScanManager& operator=(const TScanManager&) = delete;

  static std::unique_ptr<TScanManager> Create(TBarcodeFormat format,
                                              const THintDictionary* hints,
                                              TScanPassSet skipped = {}) {
    return std::make_unique<TScanManager>(format, hints, skipped);
  }

  // The decoded symbol, owned by the caller, or null when none is found. The readers' own
  // path goes first and its result stands; the further passes run only when it finds
  // nothing. An error of malformed symbol data on that path propagates when no further pass
  // finds a symbol.
  std::unique_ptr<TReadResult> Scan(const TBitmapView& pBitmapForScan);
  // The same over a greyscale image already converted (one byte a pixel).
  std::unique_ptr<TReadResult> Scan(std::shared_ptr<TLuminanceSource> luminance);

  // Every symbol found, each once, the readers' own result (if any) first; empty when none.
  // Errors of malformed symbol data never propagate: such a symbol is not in the list.
  std::vector<std::unique_ptr<TReadResult>> ScanAll(const TBitmapView& pBitmapForScan);
  std::vector<std::unique_ptr<TReadResult>> ScanAll(std::shared_ptr<TLuminanceSource> luminance);

  const TMultiFormatReader& MultiFormatReader() const { return *FMultiFormatReader; }
  const THintDictionary& Hints() const { return hints; }

 private:
  std::vector<std::unique_ptr<TReadResult>> run(std::shared_ptr<TLuminanceSource> luminance,
                                                bool wantAll);
  // The readers' own path, then the further passes, over the whole of the state's image;
  // rethrows the readers' error of malformed data when a first-symbol scan finds nothing.
  void scanImage(TScanState& state, TMultiFormatReader& readers) const;
  // Scans the separate regions of structure of a large image one by one (on the budget's
  // threads) into state; false, having done nothing, where the image is not worth splitting.
  bool scanRegions(TScanState& state) const;

  THintDictionary hints;
  TScanPassSet skipped_;
  TScanBudget budget_;
  std::unique_ptr<TMultiFormatReader> FMultiFormatReader;
};

}  // namespace quillon
