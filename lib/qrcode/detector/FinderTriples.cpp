#include "qrcode/detector/FinderTriples.h"

#include <algorithm>
#include <cmath>

#include "qrcode/detector/FinderTriangle.h"

namespace quillon {
namespace {

// A leg may leave a pattern's side by this much: perspective turns a side a little away
// from the line through the centres.
constexpr double kMaxLegSine = 0.42;  // 25 degrees
// The two legs of one symbol are as long in modules, since each is counted in the module
// sizes along it: on version 1 and 2 symbols tilted by up to 75 degrees they stay within 10
// percent of each other. Half as long again leaves room for a pattern's sides misjudged
// (blur, a corner cut off by glare).
constexpr double kMaxLegRatio = 1.5;
// Two patterns of one symbol differ in module size by perspective alone: 2.5 times is a
// symbol whose far side is 2.5 times as far from the camera as its near side.
constexpr double kMaxSizeRatio = 2.5;
// A triple's misfit weighs its legs' ratio (log) as much as its two legs' misfits together.
constexpr double kLegRatioWeight = 2.0;
// Legs kept each way along each side of a corner pattern, the shortest: a pattern in a row of
// symbols sees the patterns of its neighbours further along the same line.
constexpr size_t kLegsPerDirection = 3;
// Triples kept per shape on average: enough for every symbol, few enough to try them all.
constexpr size_t kTriplesPerShape = 4;

// The two side vectors of a pattern, each about 7 modules long, and their lengths.
struct Axes {
  PointF side[2];
  double sideLength[2];
};

Axes axesOf(const FinderShape& s) {
  const auto& c = s.corners;
  const PointF a = 0.5 * ((c[1] - c[0]) + (c[2] - c[3])), b = 0.5 * ((c[3] - c[0]) + (c[2] - c[1]));
  return {{a, b}, {length(a), length(b)}};
}

// A leg from a pattern: which side it runs along, how far it leaves it (sine), and the
// pattern's module size along that side.
struct LegEnd {
  int side = 0;
  double sine = 1;
  double moduleSize = 0;
};

LegEnd legEnd(const Axes& axes, PointF direction) {
  LegEnd best;
  const double dl = length(direction);
  for (int k = 0; k < 2; ++k) {
    const double sl = axes.sideLength[k];
    if (sl <= 0 || dl <= 0) continue;
    const double sine = std::abs(cross(direction, axes.side[k])) / (dl * sl);
    if (sine < best.sine) best = {k, sine, sl / 7.0};
  }
  return best;
}

struct Leg {
  int to;
  int side;        // side of the corner pattern it runs along
  int direction;   // 0 or 1: which way along it (the sign against the side vector)
  double modules;  // length in modules
  double misfit;
};

// How far a line through two centres leaves the pattern's nearer diagonal (sine).
double diagonalSine(const Axes& axes, PointF direction) {
  double best = 1;
  const double dl = length(direction);
  for (const PointF diagonal : {axes.side[0] + axes.side[1], axes.side[0] - axes.side[1]}) {
    const double l = length(diagonal);
    if (l > 0 && dl > 0) best = std::min(best, std::abs(cross(direction, diagonal)) / (dl * l));
  }
  return best;
}

FinderShape movedBy(const FinderShape& shape, PointF offset) {
  FinderShape moved = shape;
  moved.centre = shape.centre + offset;
  for (PointF& corner : moved.corners) corner = corner + offset;
  return moved;
}

// The corners of a symbol with corner pattern corner and the other two, unmirrored.
FinderCorners cornersOf(const FinderShape& corner, const FinderShape& p, const FinderShape& q) {
  const bool pIsRight = cross(p.centre - corner.centre, q.centre - corner.centre) > 0;
  return {corner, pIsRight ? p : q, pIsRight ? q : p};
}

}  // namespace

std::vector<FinderTriple> GroupFinderTriples(std::span<const FinderShape> shapes) {
  const int n = static_cast<int>(shapes.size());
  std::vector<Axes> axes(n);
  // The longest leg a pattern can take part in, in pixels: kMaxFinderLegModules of its larger
  // module size; a pair further apart than both reaches together is no leg.
  std::vector<double> reach(n);
  for (int i = 0; i < n; ++i) {
    axes[i] = axesOf(shapes[i]);
    reach[i] = kMaxFinderLegModules * std::max(axes[i].sideLength[0], axes[i].sideLength[1]) / 7.0;
  }

  std::vector<FinderTriple> triples;
  std::vector<Leg> legs;
  for (int k = 0; k < n; ++k) {
    legs.clear();
    for (int j = 0; j < n; ++j) {
      if (j == k) continue;
      const double sizeRatio = shapes[j].moduleSize / shapes[k].moduleSize;
      if (sizeRatio > kMaxSizeRatio || sizeRatio < 1.0 / kMaxSizeRatio) continue;
      const PointF d = shapes[j].centre - shapes[k].centre;
      const double longest = 0.5 * (reach[k] + reach[j]);
      if (dot(d, d) > longest * longest * (1 + 1e-9)) continue;
      const LegEnd from = legEnd(axes[k], d);
      const LegEnd to = legEnd(axes[j], d);
      if (from.sine > kMaxLegSine || to.sine > kMaxLegSine) continue;
      const double modules = length(d) / (0.5 * (from.moduleSize + to.moduleSize));
      if (!IsFinderLeg(modules)) continue;
      const int direction = dot(d, axes[k].side[from.side]) < 0 ? 1 : 0;
      legs.push_back({j, from.side, direction, modules,
                      from.sine + to.sine + std::abs(std::log(sizeRatio))});
    }
    std::sort(legs.begin(), legs.end(),
              [](const Leg& a, const Leg& b) { return a.modules < b.modules; });
    size_t kept[4] = {};
    std::erase_if(legs, [&](const Leg& leg) {
      return ++kept[2 * leg.side + leg.direction] > kLegsPerDirection;
    });
    for (size_t a = 0; a < legs.size(); ++a) {
      for (size_t b = a + 1; b < legs.size(); ++b) {
        const Leg& p = legs[a];
        const Leg& q = legs[b];
        if (p.side == q.side) continue;
        const double ratio = p.modules / q.modules;
        if (ratio > kMaxLegRatio || ratio < 1.0 / kMaxLegRatio) continue;
        const PointF dp = shapes[p.to].centre - shapes[k].centre;
        const PointF dq = shapes[q.to].centre - shapes[k].centre;
        const bool pIsRight = cross(dp, dq) > 0;
        triples.push_back({k, pIsRight ? p.to : q.to, pIsRight ? q.to : p.to,
                           p.misfit + q.misfit + kLegRatioWeight * std::abs(std::log(ratio))});
      }
    }
  }
  std::sort(triples.begin(), triples.end(),
            [](const FinderTriple& a, const FinderTriple& b) { return a.misfit < b.misfit; });
  const size_t cap = kTriplesPerShape * static_cast<size_t>(n);
  if (triples.size() > cap) triples.resize(cap);
  return triples;
}

std::vector<FinderPair> GroupFinderPairs(std::span<const FinderShape> shapes,
                                         const std::vector<bool>& used, size_t limit) {
  const int n = static_cast<int>(shapes.size());
  std::vector<Axes> axes(n);
  for (int i = 0; i < n; ++i)
    if (!used[i]) axes[i] = axesOf(shapes[i]);
  std::vector<FinderPair> pairs;
  for (int i = 0; i < n; ++i) {
    if (used[i]) continue;
    for (int j = i + 1; j < n; ++j) {
      if (used[j]) continue;
      const double sizeRatio = shapes[j].moduleSize / shapes[i].moduleSize;
      if (!(sizeRatio <= kMaxSizeRatio && sizeRatio >= 1.0 / kMaxSizeRatio)) continue;
      const PointF d = shapes[j].centre - shapes[i].centre;
      const double meanSize = 0.5 * (shapes[i].moduleSize + shapes[j].moduleSize);
      const double longest = std::sqrt(2.0) * kMaxFinderLegModules * meanSize;
      if (dot(d, d) > longest * longest) continue;
      const double modules = length(d) / meanSize;
      const double sizeMisfit = std::abs(std::log(sizeRatio));
      const LegEnd from = legEnd(axes[i], d);
      const LegEnd to = legEnd(axes[j], d);
      if (from.sine <= kMaxLegSine && to.sine <= kMaxLegSine && IsFinderLeg(modules)) {
        pairs.push_back({i, j, false, from.sine + to.sine + sizeMisfit});
        continue;
      }
      const double fromDiagonal = diagonalSine(axes[i], d);
      const double toDiagonal = diagonalSine(axes[j], d);
      if (fromDiagonal <= kMaxLegSine && toDiagonal <= kMaxLegSine &&
          IsFinderLeg(modules / std::sqrt(2.0)))
        pairs.push_back({i, j, true, fromDiagonal + toDiagonal + sizeMisfit});
    }
  }
  std::sort(pairs.begin(), pairs.end(),
            [](const FinderPair& a, const FinderPair& b) { return a.misfit < b.misfit; });
  if (pairs.size() > limit) pairs.resize(limit);
  return pairs;
}

std::vector<FinderCorners> CompleteFinderPair(std::span<const FinderShape> shapes,
                                              const FinderPair& pair) {
  const FinderShape& a = shapes[pair.first];
  const FinderShape& b = shapes[pair.second];
  const Axes axesA = axesOf(a), axesB = axesOf(b);
  std::vector<FinderCorners> guesses;
  if (!pair.diagonal) {
    // The third pattern lies off the corner pattern along its other side, as many modules
    // from it as the other pattern.
    const double modules = length(b.centre - a.centre) / (0.5 * (a.moduleSize + b.moduleSize));
    for (const bool aIsCorner : {true, false}) {
      const FinderShape& corner = aIsCorner ? a : b;
      const FinderShape& other = aIsCorner ? b : a;
      const Axes& axes = aIsCorner ? axesA : axesB;
      const int across = 1 - legEnd(axes, other.centre - corner.centre).side;
      if (!(axes.sideLength[across] > 0)) continue;
      const PointF step = (modules / 7.0) * axes.side[across];
      for (const double sign : {1.0, -1.0})
        guesses.push_back(cornersOf(corner, other, movedBy(corner, sign * step)));
    }
    return guesses;
  }
  // The corner pattern lies where a side of one pattern meets the other's crossing side.
  for (int s = 0; s < 2; ++s) {
    const PointF sideA = axesA.side[s];
    const int t = std::abs(cross(sideA, axesB.side[0])) > std::abs(cross(sideA, axesB.side[1]))
                      ? 0
                      : 1;
    const auto corner =
        intersectLines(a.centre, a.centre + sideA, b.centre, b.centre + axesB.side[t]);
    if (!corner) continue;
    guesses.push_back(cornersOf(movedBy(a, *corner - a.centre), a, b));
  }
  return guesses;
}

}  // namespace quillon
