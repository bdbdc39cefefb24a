#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/BitMatrix.h"
#include "core/DecodeHintType.h"
#include "core/ResultPoint.h"
#include "qrcode/detector/FinderPattern.h"
#include "qrcode/detector/FinderPatternInfo.h"

namespace quillon {

// Orders finder patterns by how far their module size lies from `average`, furthest first.
class TFurthestFromAverageComparator {
 public:
  explicit TFurthestFromAverageComparator(float f) : average(f) {}
  // -1 when Left lies further from the average than Right, 0 when equally far, else +1.
  int Compare(const TFinderPattern& Left, const TFinderPattern& Right) const;

 private:
  float average;
};

// Orders finder patterns by sightings (most first), then by module size nearest `average`.
class TCenterComparator {
 public:
  explicit TCenterComparator(float f) : average(f) {}
  // Negative when Left goes first, 0 when the two are equivalent, positive otherwise.
  int Compare(const TFinderPattern& Left, const TFinderPattern& Right) const;

 private:
  float average;
};

// Searches a black matrix for the three finder patterns of a QR symbol. One finder serves one
// find() call; the image must outlive it.
class TFinderPatternFinder {
 public:
  TFinderPatternFinder(const TBitMatrix& image, TResultPointCallback resultPointCallback);
  virtual ~TFinderPatternFinder() = default;

  // The three best patterns ordered bottom-left, top-left, top-right, or null when no three
  // usable patterns were seen. Only the presence of TRY_HARDER and PURE_BARCODE is read;
  // hints may be null.
  virtual std::unique_ptr<TFinderPatternInfo> find(const THintDictionary* hints);

  // The candidates seen so far, in order of first sighting until pickBestThree sorts them.
  std::vector<TFinderPatternPtr> PossibleCenters;

  // The row step before the first accepted sighting: 3/228 of the height, at least 3.
  static int initialRowStep(int height, bool tryHarder);
  // True when the five runs read 1:1:3:1:1 within half a module each (fixed point, 8 bits).
  static bool hasFinderProportions(const std::array<int, 5>& runs);

  // Scans rows rowStep - 1, 2 * rowStep - 1, ... of the whole image without the early stop
  // and the jumps of find(), for searches that weigh every triple of candidates themselves;
  // stops at the row where the candidates reach their cap. Returns PossibleCenters.
  // REQUIRES: rowStep >= 1; only on a fresh finder.
  const std::vector<TFinderPatternPtr>& scanEveryRow(int rowStep);

  // How far three candidates depart from the finder patterns of one symbol (0 for a perfect
  // right isosceles triangle of one module size, larger the worse), or nothing when they
  // cannot be the three of one symbol: the angle at the corner (opposite the longest side) is
  // not near a right angle, the legs counted in modules differ too much or are shorter than
  // a version 1 symbol's, or the module sizes disagree.
  static std::optional<float> triangleMisfit(const TFinderPattern& a, const TFinderPattern& b,
                                             const TFinderPattern& c);

 protected:
  // Sentinel of a failed confirmation walk.
  static constexpr float kFailed = -1.0f;

  static float runCenter(const std::array<int, 5>& runs, int end);
  float verifyVertical(int row, int cx, int maxRun, int rowTotal);
  float verifyHorizontal(int col, int cy, int maxRun, int rowTotal);
  bool verifyDiagonal(int row, int cx, int maxRun, int rowTotal);
  // Confirms the row sighting ending before column j of row i and merges it into the first
  // matching centre or records it (false, as for a failed check, once a few thousand centres
  // are recorded).
  bool registerCandidate(const std::array<int, 5>& runs, int i, int j, bool pure);
  int rowsToSkip();
  // True when three confirmed centres of about one size are seen and some three of the
  // confirmed form a plausible finder triangle (see triangleMisfit).
  bool enoughConfirmedCenters() const;
  // The three candidates most alike in module size and most often seen, unless they form no
  // plausible finder triangle while others do: then the best-fitting plausible three. Nothing
  // when fewer than three exist (PossibleCenters may be sorted and filtered).
  std::optional<std::array<TFinderPatternPtr, 3>> pickBestThree();

  // True when a centre was confirmed but no three confirmed ones form a plausible finder
  // triangle: the scan may have stepped over a pattern.
  bool needsSecondLook() const;

  bool hasSkipped = false;
  // Kept for derived finders; this search reports no points through it.
  TResultPointCallback resultPointCallback;

 private:
  // What a row sighting of finder proportions asks of the scan of its row.
  enum class TSighting { Rejected, Accepted, AbandonRow };
  // Scans row i for five-run windows of finder proportions; sighting(runs, j) judges each (j
  // the column just past its fifth run). Leaves in runs the window still open at the row's
  // end (cleared when the row was abandoned).
  template <typename Sighting>
  void scanRow(int i, std::array<int, 5>& runs, const Sighting& sighting);
  std::array<int, 5>& resetCrossCheckCounts();
  // Indices i < j < k of the plausible triple of least misfit among patterns[0, n), or of
  // the first plausible one found when anyWillDo; nothing when no triple is plausible.
  static std::optional<std::array<size_t, 3>> bestPlausibleTriple(
      const TFinderPattern* const* patterns, size_t n, bool anyWillDo);

  // Side of the square grid cells of FCells in pixels: a few module sizes of the small
  // patterns that crowd an image, so a lookup visits a handful of cells.
  static constexpr float kCellSize = 8.0f;
  static uint64_t cellKey(int64_t cx, int64_t cy);
  static int64_t cellOf(float coordinate);
  void indexCenter(size_t index);
  void unindexCenter(size_t index);
  // Starts the index and the confirmed tally over from PossibleCenters as they stand.
  void rebuildIndex();
  // The lowest index in PossibleCenters whose centre aboutEquals the sighting, as the first
  // match of a scan in list order would be.
  std::optional<size_t> findMatch(float moduleSize, float cy, float cx) const;
  // Confirmed centres (count >= 2) and module sizes summed; exact only while FTracking.
  size_t confirmedCount() const;

  std::array<int, 5> FCrossCheckStateCount{};
  const TBitMatrix& FImage;
  // Indices into PossibleCenters by grid cell, kept in step by registerCandidate while find()
  // scans (FTracking); outside of that PossibleCenters may be edited freely.
  std::unordered_map<uint64_t, std::vector<uint32_t>> FCells;
  bool FTracking = false;
  size_t FConfirmed = 0;
  double FConfirmedSizeSum = 0.0;
  double FSizeSum = 0.0;
};

}  // namespace quillon
