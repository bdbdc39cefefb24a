/*
 * Reads Data Matrix symbols from the hybrid matrix and from its inverse. ReadDataMatrixFirst
 * answers the readers' path and, in an every-symbol scan, keeps all but the first symbol in the
 * scan state, where ScanDataMatrixAll picks them up. ScanDataMatrixInverted makes a separate
 * search of the inverse, whose results go straight to the state.
 */
#include "scan/DataMatrixPasses.h"

#include "datamatrix/DataMatrixReader.h"
#include "datamatrix/Detector.h"
#include "scan/DerivedImages.h"
#include "scan/KeptSearch.h"

namespace quillon {
namespace {

constexpr const char* kKeptSearch = "datamatrix-search";

// The scan's run components for a search of the hybrid matrix (or its inverse), when the QR
// shapes label them anyway and the search would label that matrix at full resolution: alone,
// its own labelling of one colour costs less.
const RunComponents* SharedComponents(TScanState& state, const TBitMatrix& matrix) {
  if (!state.RequestsGroup("qr") || !datamatrix::LabelsFullResolution(matrix.width(), matrix.height()))
    return nullptr;
  // These are the components of the plain hybrid matrix even when `matrix` is its inverse, which
  // is why Search passes the inverted flag along with them.
  return HybridComponents(state);
}

std::vector<std::unique_ptr<TReadResult>> Search(TScanState& state, const TBitMatrix& matrix,
                                                 bool inverted, bool all) {
  return ReadDataMatrixSymbols(matrix, state.Hints(), all, state.Luminance().get(), inverted,
                               SharedComponents(state, matrix));
}

// Makes the checks for its callers, so they may pass a null matrix or call it once the scan is
// satisfied.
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
  return KeptSearch(state, kKeptSearch).KeepAllButFirst(Search(state, *matrix, false, true));
}

void ScanDataMatrixAll(TScanState& state) {
  if (!state.WantAll()) return;
  TKeptSearch& kept = KeptSearch(state, kKeptSearch);
  // The readers' path made no every-symbol search, so it is made here.
  if (!kept.searched) return ReadMatrix(state, HybridMatrix(state), false);
  if (!state.Requested(TBarcodeFormat::DATA_MATRIX)) return;
  for (auto& result : kept.rest) state.Add(std::move(result));
  // The loop moved the pointers out and left nulls behind; clearing keeps a second call from
  // passing those to Add.
  kept.rest.clear();
}

void ScanDataMatrixInverted(TScanState& state) {
  ReadMatrix(state, InvertedHybridMatrix(state), true);
}

}  // namespace quillon
