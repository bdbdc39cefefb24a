#include "scan/BullseyePasses.h"

#include "aztec/AztecReader.h"
#include "maxicode/MaxiCodeReader.h"
#include "scan/DerivedImages.h"

namespace quillon {
namespace {

void AddAll(TScanState& state, std::vector<std::unique_ptr<TReadResult>> found) {
  for (auto& result : found) {
    state.Add(std::move(result));
    if (state.Satisfied()) return;
  }
}

}  // namespace

void ScanAztecAll(TScanState& state) {
  if (!state.WantAll() || !state.Requested(TBarcodeFormat::AZTEC)) return;
  if (const TBitMatrix* matrix = HybridMatrix(state)) AddAll(state, ReadAztecResults(*matrix, true, state.Luminance().get()));
}

void ScanMaxiCodeAll(TScanState& state) {
  if (!state.WantAll() || !state.Requested(TBarcodeFormat::MAXICODE)) return;
  if (const TBitMatrix* matrix = HybridMatrix(state)) AddAll(state, ReadMaxiCodeResults(*matrix, true));
}

}  // namespace quillon
