#include "qrcode/detector/FinderPatternFinder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "qrcode/detector/FinderTriangle.h"

namespace quillon {
namespace {

// Merged sightings at which a centre counts as confirmed.
constexpr int CONFIRM_COUNT = 2;

// No real image shows this many finder-like candidates; past it new ones are ignored, which
// bounds the search on images tiled with finder-like structures.
constexpr size_t kMaxCenters = 4096;

bool failed(float coordinate) { return coordinate == -1.0f || std::isnan(coordinate); }

int floorToInt(float value) { return static_cast<int>(std::floor(value)); }

// Drops the first black and white runs of a five-run window that did not match, keeping the
// white pixel that ended it as the start of the fourth run.
void shiftByTwo(std::array<int, 5>& runs) {
  runs[0] = runs[2];
  runs[1] = runs[3];
  runs[2] = runs[4];
  runs[3] = 1;
  runs[4] = 0;
}

}  // namespace

int TFurthestFromAverageComparator::Compare(const TFinderPattern& Left,
                                            const TFinderPattern& Right) const {
  const float dL = std::fabs(Left.estimatedModuleSize() - average);
  const float dR = std::fabs(Right.estimatedModuleSize() - average);
  if (dR < dL) return -1;
  return dR == dL ? 0 : 1;
}

int TCenterComparator::Compare(const TFinderPattern& Left, const TFinderPattern& Right) const {
  if (Left.count() != Right.count()) return Right.count() - Left.count();
  const float dL = std::fabs(Left.estimatedModuleSize() - average);
  const float dR = std::fabs(Right.estimatedModuleSize() - average);
  if (dR < dL) return 1;
  return dR == dL ? 0 : -1;
}

TFinderPatternFinder::TFinderPatternFinder(const TBitMatrix& image,
                                           TResultPointCallback resultPointCallback)
    : resultPointCallback(std::move(resultPointCallback)), FImage(image) {}

int TFinderPatternFinder::initialRowStep(int height, bool tryHarder) {
  const int rowStep = (3 * height) / 228;
  return rowStep < 3 || tryHarder ? 3 : rowStep;
}

bool TFinderPatternFinder::hasFinderProportions(const std::array<int, 5>& runs) {
  int64_t total = 0;
  for (int count : runs) {
    if (count == 0) return false;
    total += count;
  }
  if (total < 7) return false;
  const int64_t moduleSize = (total << 8) / 7;
  const int64_t tolerance = moduleSize / 2;
  return std::llabs(moduleSize - (int64_t{runs[0]} << 8)) < tolerance &&
         std::llabs(moduleSize - (int64_t{runs[1]} << 8)) < tolerance &&
         std::llabs(3 * moduleSize - (int64_t{runs[2]} << 8)) < 3 * tolerance &&
         std::llabs(moduleSize - (int64_t{runs[3]} << 8)) < tolerance &&
         std::llabs(moduleSize - (int64_t{runs[4]} << 8)) < tolerance;
}

float TFinderPatternFinder::runCenter(const std::array<int, 5>& runs, int end) {
  return static_cast<float>(end - runs[4] - runs[3]) - runs[2] / 2.0f;
}

std::array<int, 5>& TFinderPatternFinder::resetCrossCheckCounts() {
  FCrossCheckStateCount.fill(0);
  return FCrossCheckStateCount;
}

namespace {

// Counts the five runs of a cross-check along one line into c: positions lo <= t < hi are on
// the image, black(t) reads one. Walks from start toward lo through black, white and black
// (each run at most maxRun + 1 long), then from start + 1 toward hi through black, white and
// black (the outer two shorter than maxRun). Returns the position just past the last run, or
// kWalkFailed when the line ends inside the pattern or a run is too long.
constexpr int kWalkFailed = std::numeric_limits<int>::min();

template <typename Black>
int walkFiveRuns(const Black& black, int lo, int hi, int start, int maxRun,
                 std::array<int, 5>& c) {
  int t = start;
  while (t >= lo && black(t)) {
    ++c[2];
    --t;
  }
  if (t < lo) return kWalkFailed;
  while (t >= lo && !black(t) && c[1] <= maxRun) {
    ++c[1];
    --t;
  }
  if (t < lo || c[1] > maxRun) return kWalkFailed;
  while (t >= lo && black(t) && c[0] <= maxRun) {
    ++c[0];
    --t;
  }
  if (c[0] > maxRun) return kWalkFailed;

  t = start + 1;
  while (t < hi && black(t)) {
    ++c[2];
    ++t;
  }
  if (t >= hi) return kWalkFailed;
  while (t < hi && !black(t) && c[3] < maxRun) {
    ++c[3];
    ++t;
  }
  if (t >= hi || c[3] >= maxRun) return kWalkFailed;
  while (t < hi && black(t) && c[4] < maxRun) {
    ++c[4];
    ++t;
  }
  if (c[4] >= maxRun) return kWalkFailed;
  return t;
}

// The first column at or after from whose pixel in row is not of colour black, or width.
int nextChange(const uint32_t* row, int rowSize, int width, int from, bool black) {
  const uint32_t flip = black ? ~0u : 0u;
  int w = from >> 5;
  uint32_t word = (row[w] ^ flip) & (~0u << (from & 31));
  while (word == 0) {
    if (++w >= rowSize) return width;
    word = row[w] ^ flip;
  }
  return std::min(w * 32 + std::countr_zero(word), width);
}

int sum(const std::array<int, 5>& c) { return c[0] + c[1] + c[2] + c[3] + c[4]; }

}  // namespace

float TFinderPatternFinder::verifyVertical(int row, int cx, int maxRun, int rowTotal) {
  std::array<int, 5>& c = resetCrossCheckCounts();
  const int end = walkFiveRuns([&](int y) { return FImage.GetBit(cx, y); }, 0, FImage.height(),
                               row, maxRun, c);
  if (end == kWalkFailed) return kFailed;
  if (5 * std::abs(sum(c) - rowTotal) >= 2 * rowTotal) return kFailed;
  return hasFinderProportions(c) ? runCenter(c, end) : kFailed;
}

float TFinderPatternFinder::verifyHorizontal(int col, int cy, int maxRun, int rowTotal) {
  std::array<int, 5>& c = resetCrossCheckCounts();
  const int end = walkFiveRuns([&](int x) { return FImage.GetBit(x, cy); }, 0, FImage.width(),
                               col, maxRun, c);
  if (end == kWalkFailed) return kFailed;
  if (5 * std::abs(sum(c) - rowTotal) >= rowTotal) return kFailed;
  return hasFinderProportions(c) ? runCenter(c, end) : kFailed;
}

bool TFinderPatternFinder::verifyDiagonal(int row, int cx, int maxRun, int rowTotal) {
  std::array<int, 5>& c = resetCrossCheckCounts();
  // Offset k along the diagonal through (cx, row), up-left negative.
  const int lo = -std::min(row, cx);
  const int hi = std::min(FImage.height() - row, FImage.width() - cx);
  const int end = walkFiveRuns([&](int k) { return FImage.GetBit(cx + k, row + k); }, lo, hi, 0,
                               maxRun, c);
  if (end == kWalkFailed) return false;
  return std::abs(sum(c) - rowTotal) < 2 * rowTotal && hasFinderProportions(c);
}

bool TFinderPatternFinder::registerCandidate(const std::array<int, 5>& runs, int i, int j,
                                             bool pure) {
  const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
  float cx = runCenter(runs, j);
  if (failed(cx)) return false;
  const float cy = verifyVertical(i, floorToInt(cx), runs[2], total);
  if (failed(cy)) return false;
  cx = verifyHorizontal(floorToInt(cx), floorToInt(cy), runs[2], total);
  if (failed(cx)) return false;
  if (pure && !verifyDiagonal(floorToInt(cy), floorToInt(cx), runs[2], total)) return false;

  const float estimatedModuleSize = static_cast<float>(total) / 7.0f;
  const std::optional<size_t> match = findMatch(estimatedModuleSize, cy, cx);
  if (!match) {
    if (PossibleCenters.size() >= kMaxCenters) return false;
    PossibleCenters.push_back(std::make_shared<TFinderPattern>(cx, cy, estimatedModuleSize));
    indexCenter(PossibleCenters.size() - 1);
    FSizeSum += estimatedModuleSize;
    return true;
  }
  TFinderPatternPtr& center = PossibleCenters[*match];
  TFinderPatternPtr combined = center->combineEstimate(cy, cx, estimatedModuleSize);
  if (center->count() >= CONFIRM_COUNT) {
    FConfirmedSizeSum += combined->estimatedModuleSize() - center->estimatedModuleSize();
  } else if (combined->count() >= CONFIRM_COUNT) {
    ++FConfirmed;
    FConfirmedSizeSum += combined->estimatedModuleSize();
  }
  FSizeSum += combined->estimatedModuleSize() - center->estimatedModuleSize();
  const bool moves = cellOf(center->x()) != cellOf(combined->x()) ||
                     cellOf(center->y()) != cellOf(combined->y());
  if (moves) unindexCenter(*match);
  center = std::move(combined);
  if (moves) indexCenter(*match);
  return true;
}

uint64_t TFinderPatternFinder::cellKey(int64_t cx, int64_t cy) {
  return (static_cast<uint64_t>(cx) << 32) ^ static_cast<uint32_t>(cy);
}

int64_t TFinderPatternFinder::cellOf(float coordinate) {
  return static_cast<int64_t>(std::floor(coordinate / kCellSize));
}

void TFinderPatternFinder::indexCenter(size_t index) {
  const TFinderPattern& center = *PossibleCenters[index];
  FCells[cellKey(cellOf(center.x()), cellOf(center.y()))].push_back(
      static_cast<uint32_t>(index));
}

void TFinderPatternFinder::unindexCenter(size_t index) {
  const TFinderPattern& center = *PossibleCenters[index];
  std::vector<uint32_t>& cell = FCells[cellKey(cellOf(center.x()), cellOf(center.y()))];
  cell.erase(std::find(cell.begin(), cell.end(), static_cast<uint32_t>(index)));
}

void TFinderPatternFinder::rebuildIndex() {
  FCells.clear();
  FConfirmed = 0;
  FConfirmedSizeSum = 0.0;
  FSizeSum = 0.0;
  for (size_t k = 0; k < PossibleCenters.size(); ++k) {
    indexCenter(k);
    const TFinderPattern& center = *PossibleCenters[k];
    FSizeSum += center.estimatedModuleSize();
    if (center.count() >= CONFIRM_COUNT) {
      ++FConfirmed;
      FConfirmedSizeSum += center.estimatedModuleSize();
    }
  }
}

std::optional<size_t> TFinderPatternFinder::findMatch(float moduleSize, float cy,
                                                      float cx) const {
  // aboutEquals admits centres within moduleSize on both axes; the margin covers the rounding
  // of its float arithmetic.
  const float reach = moduleSize + 2.0f + 1e-5f * (std::fabs(cx) + std::fabs(cy));
  const int64_t left = cellOf(cx - reach), right = cellOf(cx + reach);
  const int64_t top = cellOf(cy - reach), bottom = cellOf(cy + reach);
  const double cells =
      static_cast<double>(right - left + 1) * static_cast<double>(bottom - top + 1);
  if (cells > static_cast<double>(PossibleCenters.size())) {
    for (size_t k = 0; k < PossibleCenters.size(); ++k)
      if (PossibleCenters[k]->aboutEquals(moduleSize, cy, cx)) return k;
    return std::nullopt;
  }
  std::optional<size_t> best;
  for (int64_t gy = top; gy <= bottom; ++gy)
    for (int64_t gx = left; gx <= right; ++gx) {
      const auto cell = FCells.find(cellKey(gx, gy));
      if (cell == FCells.end()) continue;
      for (const uint32_t k : cell->second)
        if ((!best || k < *best) && PossibleCenters[k]->aboutEquals(moduleSize, cy, cx)) best = k;
    }
  return best;
}

size_t TFinderPatternFinder::confirmedCount() const {
  if (FTracking) return FConfirmed;
  return static_cast<size_t>(
      std::count_if(PossibleCenters.begin(), PossibleCenters.end(),
                    [](const TFinderPatternPtr& c) { return c->count() >= CONFIRM_COUNT; }));
}

namespace {

// Bounds of a plausible finder triangle: three patterns of one symbol form a right isosceles
// triangle of one module size, bent by perspective and the finder's measuring error. Finder-
// like structures in the data region form triangles only a little less regular, so the
// bounds are tight: a real symbol seen more obliquely is still read through the fallback to
// the three most often seen.
constexpr float kMaxCornerCosine = 0.2f;  // the corner angle within 11.5 degrees of a right one
constexpr float kMinLegRatio = 0.93f;     // shorter over longer leg, both counted in modules
constexpr float kMinSizeRatio = 0.6f;     // smallest over largest module size

// At most this many candidates, in list order, take part in the search for a plausible
// triple; it bounds the work on images full of finder-like structures.
constexpr size_t kMaxTripleCandidates = 16;

// The shape of three candidates, measured at the corner opposite the longest side; a
// degenerate triple gets the shape of a straight line.
struct TTriangleShape {
  float cornerCosine = 1.0f;
  float legRatio = 0.0f;
  float shortLegModules = 0.0f;
  float longLegModules = 0.0f;
  float sizeRatio = 0.0f;
};

// A leg of (dx, dy) pixels counted in modules of the two patterns at its ends, sizeSum being
// their estimated sizes added. A row crosses a pattern turned with the leg by angle a at
// 1 / max(|cos a|, |sin a|) times its width; that factor is taken out of the estimate.
float legModules(float dx, float dy, float sizeSum) {
  const float slant = std::max(std::fabs(dx), std::fabs(dy));
  return 2.0f * (dx * dx + dy * dy) / (sizeSum * slant);
}

TTriangleShape measureTriangle(const TFinderPattern& a, const TFinderPattern& b,
                               const TFinderPattern& c) {
  auto squared = [](const TFinderPattern& u, const TFinderPattern& v) {
    const float dx = u.x() - v.x(), dy = u.y() - v.y();
    return dx * dx + dy * dy;
  };
  const TFinderPattern* p[3] = {&a, &b, &c};
  const float opposite[3] = {squared(b, c), squared(a, c), squared(a, b)};
  const int k = opposite[0] >= opposite[1] && opposite[0] >= opposite[2] ? 0
                : opposite[1] >= opposite[2]                            ? 1
                                                                        : 2;
  const TFinderPattern& corner = *p[k];
  const TFinderPattern& first = *p[(k + 1) % 3];
  const TFinderPattern& second = *p[(k + 2) % 3];

  TTriangleShape shape;
  const float minSize =
      std::min({a.estimatedModuleSize(), b.estimatedModuleSize(), c.estimatedModuleSize()});
  const float maxSize =
      std::max({a.estimatedModuleSize(), b.estimatedModuleSize(), c.estimatedModuleSize()});
  const float x1 = first.x() - corner.x(), y1 = first.y() - corner.y();
  const float x2 = second.x() - corner.x(), y2 = second.y() - corner.y();
  const float legs = std::sqrt((x1 * x1 + y1 * y1) * (x2 * x2 + y2 * y2));
  if (!(minSize > 0.0f) || !(legs > 0.0f)) return shape;
  shape.cornerCosine = (x1 * x2 + y1 * y2) / legs;
  const float modules1 =
      legModules(x1, y1, corner.estimatedModuleSize() + first.estimatedModuleSize());
  const float modules2 =
      legModules(x2, y2, corner.estimatedModuleSize() + second.estimatedModuleSize());
  shape.legRatio = std::min(modules1, modules2) / std::max(modules1, modules2);
  shape.shortLegModules = std::min(modules1, modules2);
  shape.longLegModules = std::max(modules1, modules2);
  shape.sizeRatio = minSize / maxSize;
  return shape;
}

}  // namespace

std::optional<float> TFinderPatternFinder::triangleMisfit(const TFinderPattern& a,
                                                          const TFinderPattern& b,
                                                          const TFinderPattern& c) {
  const TTriangleShape shape = measureTriangle(a, b, c);
  // Written so that a NaN from a degenerate measurement fails.
  if (!(std::fabs(shape.cornerCosine) <= kMaxCornerCosine) || !(shape.legRatio >= kMinLegRatio) ||
      !IsFinderLeg(shape.shortLegModules) || !IsFinderLeg(shape.longLegModules) ||
      !(shape.sizeRatio >= kMinSizeRatio))
    return std::nullopt;
  return std::fabs(shape.cornerCosine) + (1.0f - shape.legRatio) + (1.0f - shape.sizeRatio);
}

int TFinderPatternFinder::rowsToSkip() {
  if (confirmedCount() < 2) return 0;
  const TFinderPattern* firstConfirmed = nullptr;
  for (const TFinderPatternPtr& center : PossibleCenters) {
    if (center->count() < CONFIRM_COUNT) continue;
    if (firstConfirmed == nullptr) {
      firstConfirmed = center.get();
      continue;
    }
    // The skip is half the gap between the two confirmed centres: the third pattern lies at
    // least that far below them.
    hasSkipped = true;
    const float gap = std::fabs(firstConfirmed->x() - center->x()) -
                      std::fabs(firstConfirmed->y() - center->y());
    return floorToInt(gap) / 2;
  }
  return 0;
}

bool TFinderPatternFinder::needsSecondLook() const {
  std::array<const TFinderPattern*, kMaxTripleCandidates> candidates;
  size_t count = 0;
  for (const TFinderPatternPtr& center : PossibleCenters)
    if (center->count() >= CONFIRM_COUNT && count < candidates.size())
      candidates[count++] = center.get();
  return count > 0 && !bestPlausibleTriple(candidates.data(), count, true);
}

bool TFinderPatternFinder::enoughConfirmedCenters() const {
  if (confirmedCount() < 3) return false;
  // The deviation summed below is at least the unconfirmed sizes' sum (the average is taken
  // over all candidates), so a large one settles the test without the pass over all of them.
  if (FTracking && FSizeSum - FConfirmedSizeSum > 0.051 * FConfirmedSizeSum) return false;
  const size_t n = PossibleCenters.size();
  int confirmed = 0;
  float sizeSum = 0.0f;
  for (const TFinderPatternPtr& center : PossibleCenters) {
    if (center->count() >= CONFIRM_COUNT) {
      ++confirmed;
      sizeSum += center->estimatedModuleSize();
    }
  }
  if (confirmed < 3) return false;
  const float average = sizeSum / static_cast<float>(n);
  float deviation = 0.0f;
  for (const TFinderPatternPtr& center : PossibleCenters)
    deviation += std::fabs(center->estimatedModuleSize() - average);
  if (deviation > 0.05f * sizeSum) return false;

  // The search may end only once the confirmed centres can be the three of one symbol.
  std::array<const TFinderPattern*, kMaxTripleCandidates> candidates;
  size_t count = 0;
  for (const TFinderPatternPtr& center : PossibleCenters)
    if (center->count() >= CONFIRM_COUNT && count < candidates.size())
      candidates[count++] = center.get();
  return bestPlausibleTriple(candidates.data(), count, true).has_value();
}

std::optional<std::array<size_t, 3>> TFinderPatternFinder::bestPlausibleTriple(
    const TFinderPattern* const* patterns, size_t n, bool anyWillDo) {
  std::optional<std::array<size_t, 3>> best;
  float bestMisfit = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i + 2 < n; ++i)
    for (size_t j = i + 1; j + 1 < n; ++j)
      for (size_t k = j + 1; k < n; ++k) {
        const std::optional<float> misfit =
            triangleMisfit(*patterns[i], *patterns[j], *patterns[k]);
        if (!misfit || !(*misfit < bestMisfit)) continue;
        best = {i, j, k};
        if (anyWillDo) return best;
        bestMisfit = *misfit;
      }
  return best;
}

std::optional<std::array<TFinderPatternPtr, 3>> TFinderPatternFinder::pickBestThree() {
  std::vector<TFinderPatternPtr>& centers = PossibleCenters;
  if (centers.size() < 3) return std::nullopt;

  // Confirmed candidates before the size filter: a turned symbol's patterns can be outnumbered
  // by smaller finder-like structures in its data and filtered out as outliers.
  std::array<TFinderPatternPtr, kMaxTripleCandidates> confirmed;
  size_t confirmedCount = 0;
  for (const TFinderPatternPtr& center : centers)
    if (center->count() >= CONFIRM_COUNT && confirmedCount < confirmed.size())
      confirmed[confirmedCount++] = center;

  if (centers.size() > 3) {
    float total = 0.0f;
    float sumSquares = 0.0f;
    for (const TFinderPatternPtr& center : centers) {
      const float size = center->estimatedModuleSize();
      total += size;
      sumSquares += size * size;
    }
    const float n = static_cast<float>(centers.size());
    const float average = total / n;
    // The variance of equal sizes can come out a rounding error below zero; it is zero then.
    const float variance = std::max(0.0f, sumSquares / n - average * average);
    const float standardDeviation = std::sqrt(variance);
    const TFurthestFromAverageComparator furthest(average);
    std::stable_sort(centers.begin(), centers.end(),
                     [&](const TFinderPatternPtr& a, const TFinderPatternPtr& b) {
                       return furthest.Compare(*a, *b) < 0;
                     });
    const float limit = std::max(0.2f * average, standardDeviation);
    // Outliers go, in order, until three candidates remain.
    size_t removable = centers.size() - 3;
    size_t kept = 0;
    for (TFinderPatternPtr& center : centers) {
      if (removable > 0 && std::fabs(center->estimatedModuleSize() - average) > limit)
        --removable;
      else
        centers[kept++] = std::move(center);
    }
    centers.resize(kept);
  }

  if (centers.size() > 3) {
    float total = 0.0f;
    for (const TFinderPatternPtr& center : centers) total += center->estimatedModuleSize();
    const TCenterComparator byCenter(total / static_cast<float>(centers.size()));
    std::stable_sort(centers.begin(), centers.end(),
                     [&](const TFinderPatternPtr& a, const TFinderPatternPtr& b) {
                       return byCenter.Compare(*a, *b) < 0;
                     });
  }
  const std::array<TFinderPatternPtr, 3> first{centers[0], centers[1], centers[2]};
  if (centers.size() == 3 || triangleMisfit(*first[0], *first[1], *first[2])) return first;

  // A finder-like structure in the data can outnumber a real pattern in sightings; then the
  // best-fitting plausible triple stands for the symbol.
  std::array<const TFinderPattern*, kMaxTripleCandidates> candidates;
  const size_t n = std::min(centers.size(), candidates.size());
  for (size_t k = 0; k < n; ++k) candidates[k] = centers[k].get();
  const auto triple = bestPlausibleTriple(candidates.data(), n, false);
  if (!triple) {
    for (size_t k = 0; k < confirmedCount; ++k) candidates[k] = confirmed[k].get();
    const auto confirmedTriple = bestPlausibleTriple(candidates.data(), confirmedCount, false);
    if (!confirmedTriple) return first;
    return std::array<TFinderPatternPtr, 3>{confirmed[(*confirmedTriple)[0]],
                                            confirmed[(*confirmedTriple)[1]],
                                            confirmed[(*confirmedTriple)[2]]};
  }
  return std::array<TFinderPatternPtr, 3>{centers[(*triple)[0]], centers[(*triple)[1]],
                                          centers[(*triple)[2]]};
}

template <typename Sighting>
void TFinderPatternFinder::scanRow(int i, std::array<int, 5>& runs, const Sighting& sighting) {
  const int rowSize = FImage.rowSize();
  const int width = FImage.width();
  const uint32_t* row = FImage.Bits().data() + static_cast<size_t>(i) * rowSize;
  runs.fill(0);
  int state = 0;
  // A whole run of one colour at a time: every pixel of it would take the same step, except
  // the first white pixel after a fifth run, which decides about the five.
  for (int j = 0; j < width;) {
    const bool black = ((row[j >> 5] >> (j & 31)) & 1) != 0;
    const int end = nextChange(row, rowSize, width, j, black);
    const int length = end - j;
    TSighting outcome = TSighting::Rejected;
    if (black) {
      if ((state & 1) == 1) ++state;
      runs[state] += length;
    } else if ((state & 1) == 1) {
      runs[state] += length;
    } else if (state != 4) {
      ++state;
      runs[state] += length;
    } else if (hasFinderProportions(runs) &&
               (outcome = sighting(std::as_const(runs), j)) != TSighting::Rejected) {
      runs.fill(0);
      state = 0;
      if (outcome == TSighting::AbandonRow) return;
      // The rest of the white run starts the next window.
      if (length > 1) {
        state = 1;
        runs[1] = length - 1;
      }
    } else {
      shiftByTwo(runs);
      state = 3;
      runs[3] += length - 1;
    }
    j = end;
  }
}

const std::vector<TFinderPatternPtr>& TFinderPatternFinder::scanEveryRow(int rowStep) {
  const int width = FImage.width();
  std::array<int, 5> runs;
  rebuildIndex();
  FTracking = true;
  // Past the cap no new candidate can be recorded; an image tiled with finder-like structures
  // reaches it within a few rows.
  for (int i = rowStep - 1; i < FImage.height() && PossibleCenters.size() < kMaxCenters;
       i += rowStep) {
    scanRow(i, runs, [&](const std::array<int, 5>& sighted, int j) {
      return registerCandidate(sighted, i, j, false) ? TSighting::Accepted
                                                     : TSighting::Rejected;
    });
    if (hasFinderProportions(runs)) registerCandidate(runs, i, width, false);
  }
  FTracking = false;
  return PossibleCenters;
}

std::unique_ptr<TFinderPatternInfo> TFinderPatternFinder::find(const THintDictionary* hints) {
  const bool tryHarder = HasHint(hints, TDecodeHintType::TRY_HARDER);
  const bool pure = HasHint(hints, TDecodeHintType::PURE_BARCODE);
  const int height = FImage.height();
  const int width = FImage.width();

  const int firstStep = initialRowStep(height, tryHarder);
  int rowStep = firstStep;
  bool finished = false;
  std::array<int, 5> runs;
  // Rows the scan stepped over: those above the first accepted sighting (scanned only every
  // firstStep rows) and the bands that rowsToSkip jumped.
  int firstSightingRow = height;
  rebuildIndex();
  FTracking = true;
  std::vector<std::pair<int, int>> skippedBands;
  for (int i = rowStep - 1; i < height && !finished; i += rowStep) {
    scanRow(i, runs, [&](const std::array<int, 5>& sighted, int j) {
      if (!registerCandidate(sighted, i, j, pure)) return TSighting::Rejected;
      firstSightingRow = std::min(firstSightingRow, i);
      rowStep = 2;
      if (hasSkipped) {
        finished = enoughConfirmedCenters();
        return TSighting::Accepted;
      }
      const int skip = rowsToSkip();
      if (skip <= sighted[2]) return TSighting::Accepted;
      skippedBands.emplace_back(i + 1, std::min(height, i + skip - sighted[2]));
      i += skip - sighted[2] - rowStep;
      return TSighting::AbandonRow;
    });
    if (hasFinderProportions(runs) && registerCandidate(runs, i, width, pure)) {
      firstSightingRow = std::min(firstSightingRow, i);
      rowStep = runs[0];
      if (hasSkipped) finished = enoughConfirmedCenters();
    }
  }

  // A pattern turned by a moderate angle reads 1:1:3:1:1 on a band of rows narrower than the
  // first step, and a jump planned for an upright symbol can pass over a turned one's third
  // pattern. When the scan saw a pattern but no three that can be one symbol, the rows it
  // stepped over get the fine step too.
  if (!finished && needsSecondLook()) {
    const auto secondLook = [&](int from, int to, bool skipScanned) {
      for (int i = from; i < to; i += 2) {
        if (skipScanned && i % firstStep == firstStep - 1) continue;
        scanRow(i, runs, [&](const std::array<int, 5>& sighted, int j) {
          return registerCandidate(sighted, i, j, pure) ? TSighting::Accepted
                                                        : TSighting::Rejected;
        });
        if (hasFinderProportions(runs)) registerCandidate(runs, i, width, pure);
      }
    };
    secondLook(0, firstSightingRow, true);
    for (const auto& [from, to] : skippedBands) secondLook(from, to, false);
  }

  FTracking = false;
  const auto best = pickBestThree();
  if (!best) return nullptr;
  TResultPointPtr ordered[3] = {(*best)[0], (*best)[1], (*best)[2]};
  TResultPoint::OrderBestPatterns(ordered);
  const TFinderPatternPtr patterns[3] = {std::static_pointer_cast<TFinderPattern>(ordered[0]),
                                         std::static_pointer_cast<TFinderPattern>(ordered[1]),
                                         std::static_pointer_cast<TFinderPattern>(ordered[2])};
  return std::make_unique<TFinderPatternInfo>(patterns);
}

}  // namespace quillon
