/*
 * Finds QR symbols by trying triples of finder candidates in order of fit. Candidates sighted at
 * least twice are sorted by sightings and cut to a fixed number, the index triples that
 * triangleMisfit accepts are scored, and the best are located and decoded one at a time. The used
 * flags connect the attempts: once a symbol decodes, its three candidates bar the later triples
 * that share one of them.
 */
#include "qrcode/QRTripleSearch.h"

#include <algorithm>
#include <array>

#include "core/Exceptions.h"
#include "qrcode/QRCodeReader.h"
#include "qrcode/detector/Detector.h"
#include "qrcode/detector/FinderPatternFinder.h"

namespace quillon {
namespace {

// Confirmed candidates weighed, most sighted first: the triples grow with the cube of it.
constexpr size_t kMaxCandidates = 24;

// members are positions in the sorted and cut candidate list, so that list must not be reordered
// once triples have been built.
struct TTriple {
  float misfit;
  std::array<size_t, 3> members;
};

}  // namespace

std::vector<std::unique_ptr<TReadResult>> ReadQRByTriples(const TBitMatrix& image,
                                                          const THintDictionary* hints,
                                                          const TQRTripleSearch& search) {
  std::vector<std::unique_ptr<TReadResult>> results;
  TFinderPatternFinder finder(image, nullptr);
  std::vector<TFinderPatternPtr> candidates;
  // A rowStep of zero or less is raised to 1.
  for (const TFinderPatternPtr& center : finder.scanEveryRow(std::max(1, search.rowStep)))
    if (center->count() >= 2) candidates.push_back(center);
  if (candidates.size() < 3) return results;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const TFinderPatternPtr& a, const TFinderPatternPtr& b) {
                     return a->count() > b->count();
                   });
  // With 24 candidates the loops below form at most 24 * 23 * 22 / 6 = 2024 triples.
  if (candidates.size() > kMaxCandidates) candidates.resize(kMaxCandidates);

  std::vector<TTriple> triples;
  const size_t n = candidates.size();
  for (size_t i = 0; i + 2 < n; ++i)
    for (size_t j = i + 1; j + 1 < n; ++j)
      for (size_t k = j + 1; k < n; ++k)
        if (const auto misfit = TFinderPatternFinder::triangleMisfit(
                *candidates[i], *candidates[j], *candidates[k]))
          triples.push_back({*misfit, {i, j, k}});
  // Stable, so among equal misfits the order of the loops stays, which puts the more often sighted
  // candidates first.
  std::stable_sort(triples.begin(), triples.end(),
                   [](const TTriple& a, const TTriple& b) { return a.misfit < b.misfit; });

  TDetector detector(image);
  std::vector<bool> used(n, false);
  size_t attempts = 0;
  for (const TTriple& triple : triples) {
    if (attempts >= search.maxAttempts) break;
    if (used[triple.members[0]] || used[triple.members[1]] || used[triple.members[2]]) continue;
    // Counted before detection, so a triple that fails to locate or decode spends an attempt too,
    // while one skipped for a used candidate costs nothing.
    ++attempts;
    TResultPointPtr ordered[3] = {candidates[triple.members[0]], candidates[triple.members[1]],
                                  candidates[triple.members[2]]};
    // The ordering works on plain result points; the downcasts below hold because the array was
    // filled with finder patterns only.
    TResultPoint::OrderBestPatterns(ordered);
    const TFinderPatternPtr patterns[3] = {std::static_pointer_cast<TFinderPattern>(ordered[0]),
                                           std::static_pointer_cast<TFinderPattern>(ordered[1]),
                                           std::static_pointer_cast<TFinderPattern>(ordered[2])};
    std::unique_ptr<TReadResult> result;
    try {
      if (auto detected = detector.detectAt(TFinderPatternInfo(patterns)))
        result = TQRCodeReader::decodeDetected(detector, std::move(detected), hints);
    } catch (const TGeneralError&) {
      // An error ends this triple alone, and its candidates stay free for the triples after it.
      continue;
    }
    if (!result) continue;
    results.push_back(std::move(result));
    if (!search.all) break;
    for (size_t member : triple.members) used[member] = true;
  }
  return results;
}

}  // namespace quillon
