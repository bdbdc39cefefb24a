#pragma once

#include <memory>

#include "core/BitmapView.h"
#include "core/MultiFormatReader.h"

namespace quillon {

// The entry into decoding: created once with an optional symbology restriction and hints,
// it turns each bitmap into at most one result. One scan at a time per manager; separate
// managers may scan on separate threads at once.
class TScanManager {
 public:
  // format AUTO means no restriction. The manager copies the caller's hints. A caller's
  // POSSIBLE_FORMATS together with a format other than AUTO raises TInvalidArgumentError.
  explicit TScanManager(TBarcodeFormat format = TBarcodeFormat::AUTO,
                        const THintDictionary* hints = nullptr);
  // The reader keeps a pointer to the manager's own hints, so a manager stays where it is.
  TScanManager(const TScanManager&) = delete;
  TScanManager& operator=(const TScanManager&) = delete;

  static std::unique_ptr<TScanManager> Create(TBarcodeFormat format,
                                              const THintDictionary* hints) {
    return std::make_unique<TScanManager>(format, hints);
  }

  // The decoded symbol, owned by the caller, or null when none is found. Errors of the
  // readers (malformed symbol data) propagate.
  std::unique_ptr<TReadResult> Scan(const TBitmapView& pBitmapForScan);

  const TMultiFormatReader& MultiFormatReader() const { return *FMultiFormatReader; }

 private:
  THintDictionary hints;
  std::unique_ptr<TMultiFormatReader> FMultiFormatReader;
};

}  // namespace quillon
