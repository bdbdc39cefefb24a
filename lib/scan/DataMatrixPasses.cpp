#include "scan/DataMatrixPasses.h"

#include "datamatrix/DataMatrixReader.h"
#include "datamatrix/Detector.h"
#include "scan/DerivedImages.h"

namespace quillon {
namespace {

// The symbols of an every-symbol search of the hybrid matrix made in the readers' path, but
// its first, kept for the pass so that the matrix is searched once.
struct TDataMatrixSearch {
  bool searched = false;
  std::vector<std::unique_ptr<TReadResult>> rest;
};

TDataMatrixSearch& KeptSearch(TScanState& state) {
  return state.Memo<TDataMatrixSearch>("datamatrix-search",
                                       [] { return std::make_unique<TDataMatrixSearch>(); });
}

// The scan's run components for a search of the hybrid matrix (or its inverse), when the QR
// shapes label them anyway and the search would label that matrix at full resolution: alone,
// its own labelling of one colour costs less.
const RunComponents* SharedComponents(TScanState& state, const TBitMatrix& matrix) {
  if (!state.RequestsGroup("qr") || !datamatrix::LabelsFullResolution(matrix.width(), matrix.height()))
    return nullptr;
  return HybridComponents(state);
}

std::vector<std::unique_ptr<TReadResult>> Search(TScanState& state, const TBitMatrix& matrix,
                                                 bool inverted, bool all) {
  return ReadDataMatrixSymbols(matrix, state.Hints(), all, state.Luminance().get(), inverted,
                               SharedComponents(state, matrix));
}

void ReadMatrix(TScanState& state, const TBitMatrix* matrix, bool inverted) {
  if (matrix == nullptr || state.Satisfied() || !state.Requested(TBarcodeFormat::DATA_MATRIX))
    return;
  for (auto& result : Search(state, *matrix, inverted, state.WantAll()))
    state.Add(std::move(result));
}

}  // namespace

std::optional<std::unique_ptr<TReadResult>> ReadDataMatrixFirst(TScanState& state,
                                                                TBarcodeFormat readerFormat) {
  if (readerFormat != TBarcodeFormat::DATA_MATRIX) return std::nullopt;
  const TBitMatrix* matrix = HybridMatrix(state);
  if (matrix == nullptr) return nullptr;
  if (!state.WantAll()) {
    auto found = Search(state, *matrix, false, false);
    return found.empty() ? nullptr : std::move(found.front());
  }
  TDataMatrixSearch& kept = KeptSearch(state);
  kept.searched = true;
  kept.rest = Search(state, *matrix, false, true);
  if (kept.rest.empty()) return nullptr;
  std::unique_ptr<TReadResult> first = std::move(kept.rest.front());
  kept.rest.erase(kept.rest.begin());
  return first;
}

void ScanDataMatrixAll(TScanState& state) {
  if (!state.WantAll()) return;
  TDataMatrixSearch& kept = KeptSearch(state);
  if (!kept.searched) return ReadMatrix(state, HybridMatrix(state), false);
  if (!state.Requested(TBarcodeFormat::DATA_MATRIX)) return;
  for (auto& result : kept.rest) state.Add(std::move(result));
  kept.rest.clear();
}

void ScanDataMatrixInverted(TScanState& state) {
  ReadMatrix(state, InvertedHybridMatrix(state), true);
}

}  // namespace quillon
