#include "scan/DataMatrixPasses.h"

#include "datamatrix/DataMatrixReader.h"
#include "scan/DerivedImages.h"

namespace quillon {
namespace {

void ReadMatrix(TScanState& state, const TBitMatrix* matrix, bool inverted) {
  if (matrix == nullptr || state.Satisfied() || !state.Requested(TBarcodeFormat::DATA_MATRIX))
    return;
  for (auto& result : ReadDataMatrixSymbols(*matrix, state.Hints(), state.WantAll(),
                                            state.Luminance().get(), inverted))
    state.Add(std::move(result));
}

}  // namespace

void ScanDataMatrixAll(TScanState& state) {
  if (state.WantAll()) ReadMatrix(state, HybridMatrix(state), false);
}

void ScanDataMatrixInverted(TScanState& state) {
  ReadMatrix(state, InvertedHybridMatrix(state), true);
}

}  // namespace quillon
