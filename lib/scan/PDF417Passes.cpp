/*
 * Searches the scan's shared black matrix separately for each of the two symbologies requested,
 * and adds what it reads to the scan's state.
 */
#include "scan/PDF417Passes.h"

#include "pdf417/PDF417Reader.h"
#include "scan/DerivedImages.h"

namespace quillon {

void RunPDF417AllPass([[maybe_unused]] TScanState& state) {
#ifndef QUILLON_NO_PDF417
  if (!state.WantAll()) return;
  const bool full = state.Requested(TBarcodeFormat::PDF417);
  const bool micro = state.Requested(TBarcodeFormat::MICRO_PDF417);
  if (!full && !micro) return;
  // Asked for only after the format checks, so a scan that wants neither symbology does not
  // request the matrix here.
  const TBitMatrix* matrix = HybridMatrix(state);
  if (matrix == nullptr) return;
  // A page of symbols: more than any sheet of labels holds.
  if (full)
    for (auto& result : ReadPDF417Symbols(*matrix, state.Luminance().get(), state.Hints(), 64)) state.Add(std::move(result));
  if (micro)
    for (auto& result : ReadMicroPDF417Symbols(*matrix, state.Luminance().get(), state.Hints(), 64)) state.Add(std::move(result));
#endif
}

}  // namespace quillon
