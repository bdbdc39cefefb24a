/*
 * Finds Aztec and MaxiCode symbols in the scan's hybrid matrix, both from one shared pass for
 * bullseyes. ReadBullseyeFirst serves the readers' path: when every symbol is wanted it searches
 * in full, returns the first symbol and leaves the others in a TKeptSearch in the scan state.
 * ScanAll, behind ScanAztecAll and ScanMaxiCodeAll, later adds those others, or searches for
 * itself if the readers' path kept no search.
 */
#include "scan/BullseyePasses.h"

#include <string>
#include <vector>

#include "aztec/AztecReader.h"
#include "core/Bullseye.h"
#include "maxicode/MaxiCodeReader.h"
#include "scan/DerivedImages.h"
#include "scan/KeptSearch.h"

namespace quillon {
namespace {

using Results = std::vector<std::unique_ptr<TReadResult>>;

// Each format has a key of its own, so one symbology's leftovers are not added in the other's
// pass. Anything but AZTEC gets the MaxiCode key, so callers pass only these two formats.
TKeptSearch& KeptSearchFor(TScanState& state, TBarcodeFormat format) {
  return KeptSearch(state, std::string("bullseye-search/") +
                               (format == TBarcodeFormat::AZTEC ? "aztec" : "maxicode"));
}

// The bullseyes of the hybrid matrix for the Aztec and MaxiCode symbols the scan looks for,
// found in one pass over its rows for both.
struct TSharedBullseyes {
  std::vector<Bullseye> aztec, maxiCode;
};

[[maybe_unused]] const TSharedBullseyes& SharedBullseyes(TScanState& state, const TBitMatrix& matrix) {
  return state.Memo<TSharedBullseyes>("bullseyes", [&] {
    auto shared = std::make_unique<TSharedBullseyes>();
    std::vector<BullseyeQuery> queries;
    // Runs parallel to queries: into[i] receives what queries[i] found. With only MaxiCode
    // requested both hold one entry, and found[0] goes to maxiCode. A format that is not requested
    // leaves its list empty.
    std::vector<std::vector<Bullseye>*> into;
#ifndef QUILLON_NO_AZTEC
    if (state.Requested(TBarcodeFormat::AZTEC)) {
      queries.push_back(AztecBullseyes());
      into.push_back(&shared->aztec);
    }
#endif
#ifndef QUILLON_NO_MAXICODE
    if (state.Requested(TBarcodeFormat::MAXICODE)) {
      queries.push_back(MaxiCodeBullseyes());
      into.push_back(&shared->maxiCode);
    }
#endif
    std::vector<std::vector<Bullseye>> found = FindBullseyes(matrix, queries);
    for (size_t i = 0; i < into.size(); ++i) *into[i] = std::move(found[i]);
    return shared;
  });
}

Results Search([[maybe_unused]] TScanState& state, [[maybe_unused]] const TBitMatrix& matrix,
               [[maybe_unused]] TBarcodeFormat format, [[maybe_unused]] bool all) {
#ifndef QUILLON_NO_AZTEC
  if (format == TBarcodeFormat::AZTEC)
    return ReadAztecResults(matrix, all, state.Luminance().get(), &SharedBullseyes(state, matrix).aztec);
#endif
#ifndef QUILLON_NO_MAXICODE
  if (format == TBarcodeFormat::MAXICODE)
    return ReadMaxiCodeResultsAround(matrix, all, SharedBullseyes(state, matrix).maxiCode);
#endif
  return {};
}

[[maybe_unused]] void ScanAll(TScanState& state, TBarcodeFormat format) {
  if (!state.WantAll() || !state.Requested(format)) return;
  TKeptSearch& kept = KeptSearchFor(state, format);
  Results found;
  // The flag decides, not whether rest is empty: a search that found one symbol or none leaves
  // nothing in rest, and searching again would only repeat it.
  if (kept.searched) {
    found = std::move(kept.rest);
    kept.rest.clear();
  } else if (const TBitMatrix* matrix = HybridMatrix(state)) {
    found = Search(state, *matrix, format, true);
  }
  for (auto& result : found) {
    state.Add(std::move(result));
    // Results not yet added when the scan is satisfied are dropped with found.
    if (state.Satisfied()) return;
  }
}

}  // namespace

std::optional<std::unique_ptr<TReadResult>> ReadBullseyeFirst(TScanState& state,
                                                              TBarcodeFormat readerFormat) {
  if (readerFormat != TBarcodeFormat::AZTEC && readerFormat != TBarcodeFormat::MAXICODE)
    return std::nullopt;
  const TBitMatrix* matrix = HybridMatrix(state);
  // An optional that holds null: the format belongs here but gave no symbol. The nullopt above
  // says instead that the reader is not one of these two.
  if (matrix == nullptr) return nullptr;
  if (!state.WantAll()) {
    Results found = Search(state, *matrix, readerFormat, false);
    return found.empty() ? nullptr : std::move(found.front());
  }
  return KeptSearchFor(state, readerFormat)
      .KeepAllButFirst(Search(state, *matrix, readerFormat, true));
}

void ScanAztecAll([[maybe_unused]] TScanState& state) {
#ifndef QUILLON_NO_AZTEC
  ScanAll(state, TBarcodeFormat::AZTEC);
#endif
}

void ScanMaxiCodeAll([[maybe_unused]] TScanState& state) {
#ifndef QUILLON_NO_MAXICODE
  ScanAll(state, TBarcodeFormat::MAXICODE);
#endif
}

}  // namespace quillon
