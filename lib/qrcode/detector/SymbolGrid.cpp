#include "qrcode/detector/SymbolGrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/GridSampler.h"
#include "qrcode/detector/EdgeFollowingGrid.h"
#include "qrcode/decoder/FormatInformation.h"
#include "qrcode/decoder/InformationModules.h"
#include "qrcode/decoder/Version.h"

namespace quillon {
namespace {

constexpr int kMinDimension = 21;
constexpr int kMaxDimension = 177;

// Module-space corners of a finder pattern, in the order of FinderShape::corners once
// assigned: (0,0), (7,0), (7,7), (0,7).
constexpr PointF kPatternCorners[4] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}};

// An alignment pattern counts as found where at least this many of its 25 modules read as
// they should.
constexpr int kMinAlignmentScore = 23;
// Its search reaches this many modules from the prediction, in quarter modules.
constexpr int kAlignmentReach = 5;
// Corrections near a module come from this many nearest points of known position.
constexpr size_t kNearestControls = 4;

// The pixel under p for the probes that look for a pattern, strictly inside the image (unlike
// the grid sampler, which reads the border for points just beyond it): inside is false off it.
bool dark(const TBitMatrix& image, PointF p, bool& inside) {
  const double x = std::floor(p.x), y = std::floor(p.y);
  if (!(x >= 0 && y >= 0 && x < image.width() && y < image.height())) {
    inside = false;
    return false;
  }
  inside = true;
  return image.GetBit(static_cast<int>(x), static_cast<int>(y));
}

// The pattern's corners in module order for a symbol whose top side runs along u and left
// side along v: each corner by the quadrant it lies in as seen from the centre.
std::optional<std::array<PointF, 4>> cornersInModuleOrder(const FinderShape& shape, PointF u,
                                                         PointF v) {
  const double det = cross(u, v);
  if (std::abs(det) < 1e-9) return std::nullopt;
  std::array<PointF, 4> ordered;
  bool seen[4] = {};
  for (const PointF& corner : shape.corners) {
    const PointF d = corner - shape.centre;
    const double a = cross(d, v) / det;
    const double b = cross(u, d) / det;
    const int quadrant = a < 0 ? (b < 0 ? 0 : 3) : (b < 0 ? 1 : 2);
    if (seen[quadrant]) return std::nullopt;
    seen[quadrant] = true;
    ordered[quadrant] = corner;
  }
  return ordered;
}

// The three patterns' corners in module order and each pattern's own map from its 7 x 7
// module space.
struct Patterns {
  std::array<std::array<PointF, 4>, 3> corners;  // top-left, top-right, bottom-left
  std::array<TPerspectiveTransform, 3> local;
};

std::optional<Patterns> patternsOf(const FinderShape& topLeft, const FinderShape& topRight,
                                   const FinderShape& bottomLeft) {
  const PointF u = topRight.centre - topLeft.centre;
  const PointF v = bottomLeft.centre - topLeft.centre;
  const FinderShape* shapes[3] = {&topLeft, &topRight, &bottomLeft};
  Patterns patterns;
  for (int k = 0; k < 3; ++k) {
    const auto corners = cornersInModuleOrder(*shapes[k], u, v);
    if (!corners) return std::nullopt;
    patterns.corners[k] = *corners;
    PointMatch matches[5];
    for (int c = 0; c < 4; ++c) matches[c] = {kPatternCorners[c], (*corners)[c]};
    matches[4] = {{3.5, 3.5}, shapes[k]->centre};
    const auto local = TPerspectiveTransform::Fit(matches);
    if (!local) return std::nullopt;
    patterns.local[k] = *local;
  }
  return patterns;
}

int snapDimension(double modules) {
  const int d = 17 + 4 * static_cast<int>(std::lround((modules - 17.0) / 4.0));
  return std::clamp(d, kMinDimension, kMaxDimension);
}

// The dimension a timing pattern gives: its dark modules counted along the line from from
// to to (both in the separators beside it), 0 when the count fits no dimension.
int timingDimension(const TBitMatrix& image, PointF from, PointF to, double moduleSize) {
  const double distance = length(to - from);
  if (!(distance > 0) || !(moduleSize > 0)) return 0;
  const int steps = static_cast<int>(std::ceil(distance / 0.5));
  std::vector<std::pair<bool, int>> runs;  // colour (dark) and samples
  for (int s = 0; s <= steps; ++s) {
    bool inside = true;
    const bool d = dark(image, from + (static_cast<double>(s) / steps) * (to - from), inside);
    if (!inside) return 0;
    if (runs.empty() || runs.back().first != d) runs.push_back({d, 1});
    else ++runs.back().second;
  }
  // Runs shorter than a third of a module are noise: a light one inside a dark module joins
  // it, a dark one is dropped.
  const int minRun = std::max(1, static_cast<int>(moduleSize / 3.0 / 0.5));
  int darkRuns = 0, darkLength = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const auto [isDark, samples] = runs[i];
    if (isDark) {
      darkLength += samples;
      continue;
    }
    if (samples < minRun && darkLength > 0 && i + 1 < runs.size()) continue;
    if (darkLength >= minRun) ++darkRuns;
    darkLength = 0;
  }
  if (darkLength >= minRun) ++darkRuns;
  const int dimension = 2 * darkRuns + 15;
  if (dimension < kMinDimension || dimension > kMaxDimension || (dimension - 17) % 4 != 0)
    return 0;
  return dimension;
}

// Where the timing pattern along the top (alongTop) or the left side shows its module centres
// for the map: pairs of module coordinate and map coordinate, from the finder centre at 3.5
// to the one at dimension - 3.5; empty unless the pattern counts the dimension's modules.
std::vector<std::pair<double, double>> timingPositions(const TBitMatrix& image,
                                                       const TPerspectiveTransform& map,
                                                       int dimension, bool alongTop) {
  const PointF at = map.scaleAt({dimension / 2.0, dimension / 2.0});
  const double moduleSize = std::min(at.x, at.y);
  if (!(moduleSize > 0)) return {};
  const double step = std::min(0.1, 0.5 / moduleSize);
  const double from = 7.0, to = dimension - 7.0;
  const int steps = static_cast<int>((to - from) / step);
  // Dark runs as [first, last] map coordinates; a light gap under a third of a module is
  // noise inside a dark module, a dark run that short is noise in a light one.
  const int minRun = std::max(1, static_cast<int>(1.0 / 3.0 / step));
  std::vector<std::pair<double, double>> dark;
  int runStart = -1, lastDark = -1;
  for (int s = 0; s <= steps + 1; ++s) {
    bool isDark = false;
    if (s <= steps) {
      const double t = from + s * step;
      bool inside = true;
      isDark = quillon::dark(image, map.map(alongTop ? PointF{t, 6.5} : PointF{6.5, t}), inside);
      if (!inside) return {};
    }
    if (isDark) {
      if (runStart < 0 || s - lastDark > minRun) {
        if (runStart >= 0 && lastDark - runStart + 1 >= minRun)
          dark.push_back({from + runStart * step, from + lastDark * step});
        runStart = s;
      }
      lastDark = s;
    }
  }
  if (runStart >= 0 && lastDark - runStart + 1 >= minRun)
    dark.push_back({from + runStart * step, from + lastDark * step});
  if (static_cast<int>(dark.size()) * 2 + 15 != dimension) return {};

  std::vector<std::pair<double, double>> positions{{3.5, 3.5}};
  for (size_t i = 0; i < dark.size(); ++i) {
    const double centre = 0.5 * (dark[i].first + dark[i].second);
    positions.push_back({8.5 + 2.0 * i, centre});
    if (i + 1 < dark.size())
      positions.push_back({9.5 + 2.0 * i, 0.5 * (dark[i].second + dark[i + 1].first)});
  }
  positions.push_back({dimension - 3.5, dimension - 3.5});
  for (const auto& [module, mapped] : positions)
    if (std::abs(mapped - module) > 2.0) return {};
  return positions;
}

// True when either copy of the format information reads through the map, as it stands or
// transposed (a mirrored symbol): a cheap test that three shapes are one symbol's.
bool formatReadable(const TBitMatrix& image, const TPerspectiveTransform& map, int dimension) {
  for (const bool transposed : {false, true}) {
    // A module off the image reads as light.
    const auto bits = ReadFormatBits(dimension, [&](int x, int y) -> std::optional<bool> {
      if (transposed) std::swap(x, y);
      bool inside = true;
      return quillon::dark(image, map.map({x + 0.5, y + 0.5}), inside);
    });
    if (TFormatInformation::decodeFormatInformation(bits->first, bits->second)) return true;
  }
  return false;
}

// The lesser share of either timing pattern's modules that read right through the map.
double timingMatch(const TBitMatrix& image, const TPerspectiveTransform& map, int dimension) {
  int row = 0, column = 0;
  for (int k = 8; k < dimension - 8; ++k) {
    bool inside = true;
    const bool expected = k % 2 == 0;
    row += quillon::dark(image, map.map({k + 0.5, 6.5}), inside) == expected ? 1 : 0;
    column += quillon::dark(image, map.map({6.5, k + 0.5}), inside) == expected ? 1 : 0;
  }
  return static_cast<double>(std::min(row, column)) / (dimension - 16);
}

// The piecewise linear map through the pairs; identity without pairs.
double warpAxis(const std::vector<std::pair<double, double>>& pairs, double v) {
  if (pairs.empty()) return v;
  if (v <= pairs.front().first) return v + pairs.front().second - pairs.front().first;
  if (v >= pairs.back().first) return v + pairs.back().second - pairs.back().first;
  const auto next = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(v, -1e300));
  const auto prev = next - 1;
  const double f = (v - prev->first) / (next->first - prev->first);
  return prev->second + f * (next->second - prev->second);
}

}  // namespace

PointF SymbolGrid::warped(PointF p) const {
  return {warpAxis(columns_, p.x), warpAxis(rows_, p.y)};
}

std::vector<int> SymbolGrid::CandidateDimensions(const TBitMatrix& image,
                                                 const FinderShape& topLeft,
                                                 const FinderShape& topRight,
                                                 const FinderShape& bottomLeft) {
  const auto patterns = patternsOf(topLeft, topRight, bottomLeft);
  if (!patterns) return {};
  const auto& [tl, tr, bl] = patterns->local;
  const auto across = [](const TPerspectiveTransform& h, PointF a, PointF b) {
    return length(h.map(b) - h.map(a)) / 7.0;
  };
  const double topSize = 0.5 * (across(tl, {0, 3.5}, {7, 3.5}) + across(tr, {0, 3.5}, {7, 3.5}));
  const double leftSize = 0.5 * (across(tl, {3.5, 0}, {3.5, 7}) + across(bl, {3.5, 0}, {3.5, 7}));
  const double top = length(topRight.centre - topLeft.centre) / topSize;
  const double left = length(bottomLeft.centre - topLeft.centre) / leftSize;
  const int estimate = snapDimension(0.5 * (top + left) + 7.0);

  const int row = timingDimension(image, tl.map({7.5, 6.5}), tr.map({-0.5, 6.5}), topSize);
  const int column = timingDimension(image, tl.map({6.5, 7.5}), bl.map({6.5, -0.5}), leftSize);
  std::vector<int> candidates;
  const auto add = [&](int d) {
    if (d != 0 && std::find(candidates.begin(), candidates.end(), d) == candidates.end())
      candidates.push_back(d);
  };
  if (row == column) add(row);
  add(estimate);
  add(row);
  add(column);
  return candidates;
}

std::optional<SymbolGrid> SymbolGrid::Locate(const TBitMatrix& image, const FinderShape& topLeft,
                                             const FinderShape& topRight,
                                             const FinderShape& bottomLeft, int dimension,
                                             double minTimingMatch) {
  const auto patterns = patternsOf(topLeft, topRight, bottomLeft);
  if (!patterns) return std::nullopt;
  const double far = dimension - 7.0;
  const PointF offsets[3] = {{0, 0}, {far, 0}, {0, far}};
  const FinderShape* shapes[3] = {&topLeft, &topRight, &bottomLeft};
  std::vector<PointMatch> matches;
  for (int k = 0; k < 3; ++k) {
    for (int c = 0; c < 4; ++c)
      matches.push_back({offsets[k] + kPatternCorners[c], patterns->corners[k][c]});
    matches.push_back({offsets[k] + PointF{3.5, 3.5}, shapes[k]->centre});
  }
  const auto map = TPerspectiveTransform::Fit(matches);
  if (!map || !formatReadable(image, *map, dimension)) return std::nullopt;
  if (minTimingMatch > 0 && timingMatch(image, *map, dimension) < minTimingMatch)
    return std::nullopt;
  SymbolGrid grid(dimension, *map);
  grid.columns_ = timingPositions(image, *map, dimension, true);
  grid.rows_ = timingPositions(image, *map, dimension, false);
  for (const PointMatch& m : matches) grid.addControl(m);
  grid.fixedControls_ = grid.controls_.size();
  grid.findAlignmentPatterns(image);
  return grid;
}

void SymbolGrid::addControl(PointMatch control) {
  controls_.push_back(control);
  plainOffsets_.push_back(control.image - map_.map(control.module));
  timedOffsets_.push_back(control.image - map_.map(warped(control.module)));
}

bool SymbolGrid::offers(Placement placement) const {
  switch (placement) {
    case Placement::Plain:
      return true;
    case Placement::Aligned:
      return controls_.size() > fixedControls_;
    case Placement::Timed:
      return !columns_.empty() || !rows_.empty();
  }
  return false;
}

PointF SymbolGrid::offsetAt(PointF p, const std::vector<PointF>& offsets) const {
  // The offsets of the nearest points of known position, weighted by inverse square distance.
  std::pair<double, size_t> nearest[kNearestControls];
  size_t count = 0;
  for (size_t i = 0; i < controls_.size(); ++i) {
    const PointF d = controls_[i].module - p;
    const double d2 = dot(d, d);
    if (count < kNearestControls) {
      nearest[count++] = {d2, i};
    } else {
      auto worst = std::max_element(nearest, nearest + count);
      if (d2 < worst->first) *worst = {d2, i};
    }
  }
  PointF offset;
  double total = 0;
  for (size_t k = 0; k < count; ++k) {
    const double w = 1.0 / (nearest[k].first + 1.0);
    offset = offset + w * offsets[nearest[k].second];
    total += w;
  }
  return (1.0 / total) * offset;
}

PointF SymbolGrid::toImage(PointF p, Placement placement) const {
  const bool aligned = controls_.size() > fixedControls_;
  switch (placement) {
    case Placement::Plain:
      break;
    case Placement::Aligned:
      if (aligned) return map_.map(p) + offsetAt(p, plainOffsets_);
      break;
    case Placement::Timed: {
      const PointF q = map_.map(warped(p));
      return aligned ? q + offsetAt(p, timedOffsets_) : q;
    }
  }
  return map_.map(p);
}

std::vector<PointF> SymbolGrid::modulePositions(Placement placement) const {
  const int n = dimension_;
  std::vector<PointF> positions(static_cast<size_t>(n) * n);
  const bool aligned = controls_.size() > fixedControls_ && placement != Placement::Plain;
  // The offsets near the alignment patterns change slowly: taken on a lattice every few
  // modules and interpolated in between, not searched for at every module.
  constexpr int kStep = 4;
  const int nodes = n / kStep + 2;
  std::vector<PointF> lattice;
  if (aligned) {
    const std::vector<PointF>& offsets =
        placement == Placement::Timed ? timedOffsets_ : plainOffsets_;
    lattice.resize(static_cast<size_t>(nodes) * nodes);
    for (int j = 0; j < nodes; ++j)
      for (int i = 0; i < nodes; ++i)
        lattice[static_cast<size_t>(j) * nodes + i] =
            offsetAt({static_cast<double>(i * kStep), static_cast<double>(j * kStep)}, offsets);
  }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const PointF p{x + 0.5, y + 0.5};
      PointF at = map_.map(placement == Placement::Timed ? warped(p) : p);
      if (aligned) {
        const double u = p.x / kStep, v = p.y / kStep;
        const int i = static_cast<int>(u), j = static_cast<int>(v);
        const double fu = u - i, fv = v - j;
        const auto node = [&](int a, int b) { return lattice[static_cast<size_t>(b) * nodes + a]; };
        at = at + (1 - fv) * ((1 - fu) * node(i, j) + fu * node(i + 1, j)) +
             fv * ((1 - fu) * node(i, j + 1) + fu * node(i + 1, j + 1));
      }
      positions[static_cast<size_t>(y) * n + x] = at;
    }
  return positions;
}

void SymbolGrid::findAlignmentPatterns(const TBitMatrix& image) {
  const TVersion* version = TVersion::getProvisionalVersionForDimension(dimension_);
  if (version == nullptr) return;
  const std::vector<int>& centres = version->alignmentPatternCenters();
  const int n = static_cast<int>(centres.size());
  if (n == 0) return;
  std::vector<PointF> wanted;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // The three places of the finder patterns hold none.
      if ((i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0)) continue;
      wanted.push_back({centres[i] + 0.5, centres[j] + 0.5});
    }
  // Nearest a finder pattern first, so each prediction leans on corrections already found.
  const double far = dimension_ - 3.5;
  const auto reach = [&](PointF p) {
    return std::min({length(p - PointF{3.5, 3.5}), length(p - PointF{far, 3.5}),
                     length(p - PointF{3.5, far})});
  };
  std::sort(wanted.begin(), wanted.end(),
            [&](PointF a, PointF b) { return reach(a) < reach(b); });

  for (const PointF& p : wanted) {
    const PointF predicted = toImage(p, Placement::Timed);
    const PointF du = toImage({p.x + 1, p.y}, Placement::Timed) - predicted;
    const PointF dv = toImage({p.x, p.y + 1}, Placement::Timed) - predicted;
    int bestScore = -1;
    PointF bestSum;
    int bestCount = 0;
    for (int oy = -kAlignmentReach; oy <= kAlignmentReach; ++oy) {
      for (int ox = -kAlignmentReach; ox <= kAlignmentReach; ++ox) {
        const PointF offset{ox * 0.25, oy * 0.25};
        int score = 0;
        bool inside = true;
        for (int my = -2; my <= 2 && inside; ++my)
          for (int mx = -2; mx <= 2 && inside; ++mx) {
            const bool expectDark = std::max(std::abs(mx), std::abs(my)) != 1;
            const PointF at = predicted + (offset.x + mx) * du + (offset.y + my) * dv;
            if (dark(image, at, inside) == expectDark) ++score;
          }
        if (!inside) continue;
        if (score > bestScore) {
          bestScore = score;
          bestSum = offset;
          bestCount = 1;
        } else if (score == bestScore) {
          bestSum = bestSum + offset;
          ++bestCount;
        }
      }
    }
    if (bestScore < kMinAlignmentScore) continue;
    const PointF offset = (1.0 / bestCount) * bestSum;
    const PointF found = predicted + offset.x * du + offset.y * dv;
    addControl({p, found});
  }
}

std::unique_ptr<TBitMatrix> SymbolGrid::sample(const TBitMatrix& image,
                                               Placement placement) const {
  return sampleModules(image, dimension_, dimension_, modulePositions(placement));
}

std::unique_ptr<TBitMatrix> SymbolGrid::sampleGrey(const uint8_t* grey, int width, int height,
                                                   Placement placement) const {
  return sampleModulesFromGrey(grey, width, height, dimension_, dimension_,
                               modulePositions(placement));
}

std::optional<std::vector<PointF>> SymbolGrid::centresFollowingEdges(
    const uint8_t* grey, int width, int height, Placement placement, Following following) const {
  std::vector<PointF> centres = modulePositions(placement);
  if (!FollowModuleEdges(grey, width, height, dimension_, centres, following.rounds,
                         following.reach))
    return std::nullopt;
  return centres;
}

int DimensionFromVersionInformation(const TBitMatrix& grid) {
  const int dimension = grid.width();
  if (grid.height() != dimension) return 0;
  // No limit on the correction: this grid's modules beside the patterns lie where they
  // should whatever its dimension.
  const TVersion* version = ReadVersionInformation(
      dimension, dimension, [&](int x, int y) -> std::optional<bool> { return grid.GetBit(x, y); });
  return version != nullptr ? version->DimensionForVersion() : 0;
}

}  // namespace quillon
