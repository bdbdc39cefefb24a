#include "scan/BullseyePasses.h"

#include "aztec/AztecReader.h"
#include "maxicode/MaxiCodeReader.h"
#include "scan/DerivedImages.h"

namespace quillon {
namespace {

[[maybe_unused]] void AddAll(TScanState& state, std::vector<std::unique_ptr<TReadResult>> found) {
  for (auto& result : found) {
    state.Add(std::move(result));
    if (state.Satisfied()) return;
  }
}

}  // namespace

void ScanAztecAll([[maybe_unused]] TScanState& state) {
#ifndef QUILLON_NO_AZTEC
  if (!state.WantAll() || !state.Requested(TBarcodeFormat::AZTEC)) return;
  if (const TBitMatrix* matrix = HybridMatrix(state)) AddAll(state, ReadAztecResults(*matrix, true, state.Luminance().get()));
#endif
}

void ScanMaxiCodeAll([[maybe_unused]] TScanState& state) {
#ifndef QUILLON_NO_MAXICODE
  if (!state.WantAll() || !state.Requested(TBarcodeFormat::MAXICODE)) return;
  if (const TBitMatrix* matrix = HybridMatrix(state)) AddAll(state, ReadMaxiCodeResults(*matrix, true));
#endif
}

}  // namespace quillon
