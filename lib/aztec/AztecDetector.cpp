#include "aztec/AztecDetector.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "core/Bullseye.h"
#include "core/GridSampler.h"
#include "core/LuminanceSource.h"
#include "core/PerspectiveTransform.h"
#include "core/ShiftSearch.h"

namespace quillon {

namespace {

// Bullseyes tried at most: random data makes a few of three rings.
constexpr int kMaxBullseyes = 32;

struct Line {
  PointF point;
  PointF direction;
};

// The least-squares line through points.
Line FitLine(const std::vector<PointF>& points) {
  PointF mean;
  for (PointF p : points) mean = mean + p;
  mean = (1.0 / static_cast<double>(points.size())) * mean;
  double xx = 0, xy = 0, yy = 0;
  for (PointF p : points) {
    const PointF d = p - mean;
    xx += d.x * d.x;
    xy += d.x * d.y;
    yy += d.y * d.y;
  }
  const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
  return {mean, {std::cos(angle), std::sin(angle)}};
}

// The corners of the convex quadrilateral whose outline the points trace, clockwise in the
// image: rough corners from the points furthest out, then each side fitted to the points of
// its middle part and the sides intersected.
std::optional<std::array<PointF, 4>> FitQuadrilateral(const std::vector<PointF>& points) {
  if (points.size() < 12) return std::nullopt;
  PointF centre;
  for (PointF p : points) centre = centre + p;
  centre = (1.0 / static_cast<double>(points.size())) * centre;
  auto furthest = [&](auto measure) {
    PointF best = points.front();
    double most = -1e300;
    for (PointF p : points)
      if (const double m = measure(p); m > most) {
        most = m;
        best = p;
      }
    return best;
  };
  const PointF p1 = furthest([&](PointF p) { return length(p - centre); });
  const PointF p3 = furthest([&](PointF p) { return length(p - p1); });
  const PointF axis = p3 - p1;
  const PointF p2 = furthest([&](PointF p) { return cross(axis, p - p1); });
  const PointF p4 = furthest([&](PointF p) { return -cross(axis, p - p1); });
  const double span = length(axis);
  if (span < 3 || cross(axis, p2 - p1) < span || -cross(axis, p4 - p1) < span) return std::nullopt;
  // Clockwise in the image (y down) is a positive turn from p1 through p2.
  std::array<PointF, 4> rough = {p1, p2, p3, p4};
  if (cross(p2 - p1, p3 - p2) < 0) std::swap(rough[1], rough[3]);

  std::array<Line, 4> sides;
  for (size_t i = 0; i < 4; ++i) {
    const PointF a = rough[i], b = rough[(i + 1) % 4];
    const double len = length(b - a);
    if (len < 2) return std::nullopt;
    const PointF u = (1 / len) * (b - a);
    const PointF n{-u.y, u.x};
    std::vector<PointF> near;
    for (PointF p : points) {
      const double t = dot(p - a, u) / len;
      if (t > 0.15 && t < 0.85 && std::abs(dot(p - a, n)) < std::max(1.5, 0.12 * len)) near.push_back(p);
    }
    sides[i] = near.size() >= 3 ? FitLine(near) : Line{a, u};
  }
  std::array<PointF, 4> corners;
  for (size_t i = 0; i < 4; ++i) {
    const Line& s = sides[(i + 3) % 4];
    const Line& t = sides[i];
    const auto corner = intersectLines(s.point, s.point + s.direction, t.point, t.point + t.direction);
    if (!corner || length(*corner - rough[i]) > 0.3 * span) return std::nullopt;
    corners[i] = *corner;
  }
  return corners;
}

// The points of one boundary in ray order with those off their neighbours' course dropped:
// a crossing whose distance from the centre strays from the median of the five about it by
// more than half a ring (a speck or a gap the ray went through).
std::vector<PointF> Outline(const std::vector<std::optional<PointF>>& crossings, PointF centre,
                            double ringWidth) {
  const size_t n = crossings.size();
  std::vector<double> radius(n, -1);
  for (size_t i = 0; i < n; ++i)
    if (crossings[i]) radius[i] = length(*crossings[i] - centre);
  std::vector<PointF> points;
  for (size_t i = 0; i < n; ++i) {
    if (radius[i] < 0) continue;
    std::vector<double> near;
    for (size_t d = 0; d < 5; ++d)
      if (const double r = radius[(i + n + d - 2) % n]; r >= 0) near.push_back(r);
    std::sort(near.begin(), near.end());
    if (near.size() >= 3 && std::abs(radius[i] - near[near.size() / 2]) <= ringWidth / 2)
      points.push_back(*crossings[i]);
  }
  return points;
}

double Angle(PointF p, PointF centre) { return std::atan2(p.y - centre.y, p.x - centre.x); }

// Matches of square corners to module space, each square's corners put in the order of the
// first square's: corner k of that one is module corner k of (-1,-1), (1,-1), (1,1), (-1,1).
class CornerMatches {
 public:
  explicit CornerMatches(PointF centre) : centre_(centre) {}
  void add(const std::array<PointF, 4>& corners, double halfSide) {
    if (matches_.empty())
      for (size_t k = 0; k < 4; ++k) reference_[k] = Angle(corners[k], centre_);
    static constexpr double kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const PointF& corner : corners) {
      const double angle = Angle(corner, centre_);
      size_t best = 0;
      double nearest = 1e9;
      for (size_t k = 0; k < 4; ++k) {
        double d = std::abs(angle - reference_[k]);
        d = std::min(d, 2 * M_PI - d);
        if (d < nearest) {
          nearest = d;
          best = k;
        }
      }
      matches_.push_back({{kSigns[best][0] * halfSide, kSigns[best][1] * halfSide}, corner});
    }
  }
  size_t size() const { return matches_.size(); }
  std::optional<TPerspectiveTransform> fit() const { return TPerspectiveTransform::Fit(matches_); }
  // The fit with further matches, each counted `weight` times.
  std::optional<TPerspectiveTransform> fitWith(const std::vector<PointMatch>& more, size_t weight) const {
    std::vector<PointMatch> all = matches_;
    for (const PointMatch& m : more) all.insert(all.end(), weight, m);
    return TPerspectiveTransform::Fit(all);
  }

 private:
  PointF centre_;
  std::array<double, 4> reference_{};
  std::vector<PointMatch> matches_;
};

// The black matrix as a symbol's dark and light: flipped for a light-on-dark symbol. Off the
// image is the symbol's background, light.
struct Ink {
  const TBitMatrix& image;
  bool inverted;
  // The pixel as pixelAt reads it (a point up to a pixel off the edge reads the edge's, one
  // further off or not finite is light), inline: the region refits read millions. Within
  // that reach truncation and flooring agree once clamped.
  bool at(PointF p) const {
    const int width = image.width(), height = image.height();
    if (!(p.x >= -1.0 && p.x < width + 1.0 && p.y >= -1.0 && p.y < height + 1.0)) return false;
    const int x = std::clamp(static_cast<int>(p.x), 0, width - 1), y = std::clamp(static_cast<int>(p.y), 0, height - 1);
    return image.GetBit(x, y) != inverted;
  }
};

// The symbol's modules as the map places them: the pixel under each centre, light off the image.
AztecModules ModulesThrough(const Ink& ink, const TPerspectiveTransform& map) {
  return [ink, map](int x, int y) { return ink.at(map.map({double(x), double(y)})); };
}

// Where each module's centre lies in the image.
using ModulePlaces = std::function<PointF(int x, int y)>;

ModulePlaces PlacesThrough(const TPerspectiveTransform& map) {
  return [map](int x, int y) { return map.map({double(x), double(y)}); };
}

// The symbol's outer edge on one side, from rays that cross the side from two modules out
// to two in: where each meets the first dark pixel. Where the outermost module is light the
// ray meets one further in, so the edge is the line through two of the points that most
// points lie on and fewest lie beyond, fitted again to those on it. Nothing without a quiet
// zone to see it against.
std::optional<Line> OuterSide(const Ink& ink, const TPerspectiveTransform& map, double half,
                              int side) {
  // Side 0 is y = -half; the others turn a quarter clockwise each.
  auto place = [&](double along, double out) {
    PointF p{along, -half - out};
    for (int i = 0; i < side; ++i) p = {-p.y, p.x};
    return map.map(p);
  };
  const PointF scale = map.scaleAt({0, 0});
  const double maxSpan = 16 * std::max(scale.x, scale.y) + 8;
  std::vector<PointF> hits;
  double pixels = 0;
  for (double along = -half + 1; along <= half - 1; along += 0.5) {
    const PointF from = place(along, 2), to = place(along, -2);
    const double span = length(to - from);
    // Four modules cross no more than the map's own module size allows, tilt and all: a
    // longer ray comes of a degenerate map.
    if (!(span > 2) || span > maxSpan) return std::nullopt;
    pixels += span;
    const int steps = static_cast<int>(span * 2);
    for (int i = 1; i <= steps; ++i) {
      const PointF p = from + (static_cast<double>(i) / steps) * (to - from);
      if (ink.at(p)) {
        hits.push_back(p);
        break;
      }
    }
  }
  const size_t n = hits.size();
  if (n < 8) return std::nullopt;
  const double module = pixels / (4.0 * static_cast<double>(hits.size() + 1));
  const PointF outward = place(0, 1) - place(0, 0);
  struct Best {
    int score = 0;
    PointF a, normal;
  } best;
  const size_t stride = std::max<size_t>(1, n / 24);
  for (size_t i = 0; i < n; i += stride)
    for (size_t j = i + n / 3; j < n; j += stride) {
      const PointF along = hits[j] - hits[i];
      PointF normal = (1 / std::max(length(along), 1e-9)) * PointF{-along.y, along.x};
      if (dot(normal, outward) < 0) normal = -1 * normal;
      int score = 0;
      for (PointF h : hits) {
        const double d = dot(h - hits[i], normal) / module;
        score += std::abs(d) < 0.35 ? 1 : d > 0.35 ? -3 : 0;
      }
      if (score > best.score) best = {score, hits[i], normal};
    }
  std::vector<PointF> points;
  for (PointF h : hits)
    if (std::abs(dot(h - best.a, best.normal)) / module < 0.35) points.push_back(h);
  if (points.size() < 6) return std::nullopt;
  return FitLine(points);
}

// The map fitted again to the bullseye's corners and the symbol's outer corners, which fix
// the perspective far better than the bullseye alone; nothing when an edge is not found.
std::optional<TPerspectiveTransform> WithOuterCorners(const Ink& ink, const TPerspectiveTransform& map,
                                                      const CornerMatches& bullseye, int size) {
  const double half = size / 2.0;
  std::array<Line, 4> sides;
  for (int side = 0; side < 4; ++side) {
    const auto line = OuterSide(ink, map, half, side);
    if (!line) return std::nullopt;
    sides[static_cast<size_t>(side)] = *line;
  }
  CornerMatches matches = bullseye;
  // Side k and side k + 1 meet at the corner (half, -half) turned k quarters.
  std::vector<PointMatch> corners;
  for (int k = 0; k < 4; ++k) {
    const Line& s = sides[static_cast<size_t>(k)];
    const Line& t = sides[static_cast<size_t>((k + 1) % 4)];
    const auto corner = intersectLines(s.point, s.point + s.direction, t.point, t.point + t.direction);
    if (!corner) return std::nullopt;
    PointF module{half, -half};
    for (int i = 0; i < k; ++i) module = {-module.y, module.x};
    // A corner far from where the first map puts it is a wrong edge, not a correction.
    if (length(*corner - map.map(module)) > length(map.map({0, 0}) - map.map(module)) * 0.25)
      return std::nullopt;
    corners.push_back({module, *corner});
  }
  // Each corner counts as much as all of the bullseye's.
  return matches.fitWith(corners, bullseye.size() / 4 + 1);
}

// The map fitted again to the crossings of a full symbol's reference grid, found ring by ring
// outward: each crossing (16 i, 16 j) where the map so far puts it, moved by the shift (up to
// 0.8 module either way) at which its cross of alternating modules, four each way, agrees
// best with the image (the middle of the shifts that agree equally well); the map refitted
// after each ring. Nothing when the symbol has no crossing off its central lines.
std::optional<TPerspectiveTransform> WithReferenceGrid(const Ink& ink, TPerspectiveTransform map,
                                                       const CornerMatches& bullseye, int size) {
  const int half = size / 2;
  if (half < 17) return std::nullopt;
  std::vector<PointMatch> found;
  for (int ring = 1; 16 * ring < half; ++ring) {
    for (int i = -ring; i <= ring; ++i)
      for (int j = -ring; j <= ring; ++j) {
        if (std::max(std::abs(i), std::abs(j)) != ring) continue;
        const int cx = 16 * i, cy = 16 * j;
        int best = -1;
        PointF sum;
        int count = 0;
        for (int su = -4; su <= 4; ++su)
          for (int sv = -4; sv <= 4; ++sv) {
            const double du = su * 0.2, dv = sv * 0.2;
            int score = 0;
            for (int a = -4; a <= 4; ++a) {
              if (std::abs(cx + a) <= half)
                score += ink.at(map.map({cx + a + du, cy + dv})) == (a % 2 == 0);
              if (a != 0 && std::abs(cy + a) <= half)
                score += ink.at(map.map({cx + du, cy + a + dv})) == (a % 2 == 0);
            }
            if (score > best) {
              best = score;
              sum = {du, dv};
              count = 1;
            } else if (score == best) {
              sum = sum + PointF{du, dv};
              ++count;
            }
          }
        const PointF shift = (1.0 / count) * sum;
        found.push_back({{double(cx), double(cy)}, map.map({cx + shift.x, cy + shift.y})});
      }
    const auto refitted = bullseye.fitWith(found, 1);
    if (!refitted) return std::nullopt;
    map = *refitted;
  }
  return map;
}

// The modules sampled through the map moved, region by region, to where the image's modules
// lie: a crease shifts part of a label, and perspective and curved surfaces bend the grid, by
// more than one plane map from the bullseye allows. The symbol is cut into an odd number of
// blocks a side, about five modules each, fitted from the bullseye's block outward: each
// block's shift in module space is expected where its fitted neighbours' shifts lead and
// searched within half a module of that for the shift at which points a third of a module
// about each centre agree most with the centre's colour. A module's shift is the blocks'
// interpolated between their middles.
// A grid agrees as well shifted by a whole module, and along a row of like modules by any
// amount, so blocks left free may drift off. Free: the neighbours' shifts are continued
// outward where two lie in line (perspective grows outward); steady: their mean is expected
// and each shift pays for its distance from it.
ModulePlaces LocallyRefitted(const Ink& ink, const TPerspectiveTransform& map, int size, bool steady) {
  const int half = size / 2;
  const int blocks = std::max(3, (size / 5) | 1);
  const int middleBlock = blocks / 2;
  const double pitch = static_cast<double>(size) / blocks;
  std::vector<PointF> shifts(static_cast<size_t>(blocks * blocks));
  std::vector<char> fitted(shifts.size(), 0);
  auto index = [blocks](int bx, int by) { return static_cast<size_t>(by * blocks + bx); };
  std::vector<PointF> centres;
  for (int ring = 0; ring <= middleBlock; ++ring)
    for (int by = middleBlock - ring; by <= middleBlock + ring; ++by)
      for (int bx = middleBlock - ring; bx <= middleBlock + ring; ++bx) {
        if (std::max(std::abs(bx - middleBlock), std::abs(by - middleBlock)) != ring) continue;
        PointF expected{0, 0};
        int guesses = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = bx + dx, ny = by + dy;
            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= blocks || ny >= blocks || !fitted[index(nx, ny)])
              continue;
            PointF guess = shifts[index(nx, ny)];
            const int fx = nx + dx, fy = ny + dy;
            if (!steady && fx >= 0 && fy >= 0 && fx < blocks && fy < blocks && fitted[index(fx, fy)])
              guess = guess + (guess - shifts[index(fx, fy)]);
            expected = expected + guess;
            ++guesses;
          }
        if (guesses > 0) expected = (1.0 / guesses) * expected;
        const int x0 = static_cast<int>(bx * pitch) - half, x1 = static_cast<int>((bx + 1) * pitch) - half;
        const int y0 = static_cast<int>(by * pitch) - half, y1 = static_cast<int>((by + 1) * pitch) - half;
        // Within a block the map is taken as affine: a module-space step is one image step.
        const PointF middle{(x0 + x1 - 1) / 2.0, (y0 + y1 - 1) / 2.0};
        const PointF origin = map.map(middle);
        const PointF ex = map.map(middle + PointF{1, 0}) - origin, ey = map.map(middle + PointF{0, 1}) - origin;
        auto inImage = [&](PointF m) { return PointF{ex.x * m.x + ey.x * m.y, ex.y * m.x + ey.y * m.y}; };
        centres.clear();
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) centres.push_back(map.map({double(x), double(y)}));
        const std::array<PointF, 4> about = {inImage({1 / 3.0, 0}), inImage({-1 / 3.0, 0}), inImage({0, 1 / 3.0}),
                                             inImage({0, -1 / 3.0})};
        auto purity = [&](PointF shift) {
          const PointF moved = inImage(shift);
          int pure = 0;
          for (const PointF& c : centres) {
            const PointF p = c + moved;
            const bool centre = ink.at(p);
            for (const PointF& d : about) pure += ink.at(p + d) == centre;
          }
          return pure;
        };
        // Half a module off costs as much as one point in twenty disagreeing.
        const double cost = steady ? 6.0 * static_cast<double>(centres.size()) : 0;
        shifts[index(bx, by)] = BestShift(expected, [&](PointF at) {
          const PointF off = at - expected;
          return static_cast<int>(std::lround(8 * purity(at) - cost * (off.x * off.x + off.y * off.y)));
        });
        fitted[index(bx, by)] = 1;
      }
  return [map, shifts = std::move(shifts), blocks, pitch, half](int x, int y) {
    // Where the module lies between the blocks' middles, clamped to the outermost ones.
    auto place = [&](int v, int& i, double& f) {
      const double t = std::clamp((v + half + 0.5) / pitch - 0.5, 0.0, blocks - 1.0);
      i = std::min(static_cast<int>(t), blocks - 2);
      f = t - i;
    };
    int i, j;
    double fx, fy;
    place(x, i, fx);
    place(y, j, fy);
    auto at = [&](int bx, int by) { return shifts[static_cast<size_t>(by * blocks + bx)]; };
    const PointF shift = (1 - fy) * ((1 - fx) * at(i, j) + fx * at(i + 1, j)) +
                         fy * ((1 - fx) * at(i, j + 1) + fx * at(i + 1, j + 1));
    return map.map({x + shift.x, y + shift.y});
  };
}

// The greyscale the black matrix was made from, its pixels fetched on first use (a source
// may make them on request); none when not given or of another size.
class Grey {
 public:
  Grey(const TLuminanceSource* source, const TBitMatrix& image)
      : source_(source != nullptr && source->Width() == image.width() && source->Height() == image.height() ? source
                                                                                                          : nullptr) {}
  bool given() const { return source_ != nullptr; }
  int width() const { return source_->Width(); }
  int height() const { return source_->Height(); }
  // REQUIRES: given().
  const uint8_t* pixels() {
    if (!pixels_) pixels_ = source_->Matrix();
    return pixels_->data();
  }

 private:
  const TLuminanceSource* source_;
  std::shared_ptr<const TLuminances> pixels_;
};

// The modules read from the greyscale through the map, each centre's grey against the mean
// of the modules about it: a black matrix of small modules loses more of them to blur, low
// light and noise than the module centres' greys do. Nothing when a module lies off the image.
// REQUIRES: grey.given().
std::optional<AztecModules> GreyModules(Grey& grey, const ModulePlaces& place, int size, bool inverted) {
  const int half = size / 2;
  std::vector<PointF> centres;
  centres.reserve(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int y = -half; y <= half; ++y)
    for (int x = -half; x <= half; ++x) centres.push_back(place(x, y));
  std::shared_ptr<const TBitMatrix> bits = sampleModulesFromGrey(grey.pixels(), grey.width(), grey.height(), size, size, centres);
  if (!bits) return std::nullopt;
  return [bits, half, inverted](int x, int y) {
    const int u = x + half, v = y + half;
    return u >= 0 && v >= 0 && u < bits->width() && v < bits->height() && bits->GetBit(u, v) != inverted;
  };
}

// Whether two maps place every module of a symbol of `size` modules a side within a tenth
// of a module of each other (the corners and the middle tell, a plane map being smooth).
bool SamePlaces(const TPerspectiveTransform& a, const TPerspectiveTransform& b, int size) {
  const double half = size / 2.0;
  const double module = length(a.map({1, 0}) - a.map({0, 0}));
  for (const PointF m : {PointF{-half, -half}, PointF{half, -half}, PointF{half, half}, PointF{-half, half}, PointF{0, 0}})
    if (!(length(a.map(m) - b.map(m)) < 0.1 * module)) return false;
  return true;
}

std::optional<AztecDetected> ReadAt(const Ink& ink, Grey& grey, const Bullseye& eye) {
  constexpr int kRays = 64;
  // Boundaries 1 .. 3 (at 1.5 .. 3.5 modules) are clean in every symbol, 4 and 5 in full ones.
  const auto crossings = RingBoundaries(ink.image, eye, 6, kRays);
  CornerMatches matches(eye.centre);
  std::optional<TPerspectiveTransform> inner, full;
  std::optional<CornerMatches> innerMatches, fullMatches;
  for (int k = 1; k <= 5; ++k) {
    const auto corners = FitQuadrilateral(Outline(crossings[static_cast<size_t>(k)], eye.centre, eye.ringWidth));
    if (!corners) {
      if (k <= 3) return std::nullopt;
      break;
    }
    matches.add(*corners, k + 0.5);
    if (k == 3) {
      inner = matches.fit();
      innerMatches = matches;
    }
    if (k == 5) {
      full = matches.fit();
      fullMatches = matches;
    }
  }
  if (!inner) return std::nullopt;
  auto bullseyeMatches = [&](bool compact) -> const CornerMatches& {
    return compact || !full ? *innerMatches : *fullMatches;
  };
  for (bool compact : {false, true}) {
    const TPerspectiveTransform& map = compact || !full ? *inner : *full;
    auto ring = ReadAztecRing(ModulesThrough(ink, map), compact);
    if (!ring && grey.given())
      if (const auto modules = GreyModules(grey, PlacesThrough(map), 2 * AztecModeRingRadius(compact) + 1, ink.inverted))
        ring = ReadAztecRing(*modules, compact);
    if (!ring) continue;
    const AztecOrientation orientation = ring->orientation;
    const int size = AztecSymbolSize(ring->mode.layers, compact);
    std::optional<AztecSymbolContent> content;
    std::optional<TPerspectiveTransform> used;
    const CornerMatches& matches = bullseyeMatches(compact);
    std::optional<TPerspectiveTransform> candidates[] = {
        compact ? std::nullopt : WithReferenceGrid(ink, map, matches, size), WithOuterCorners(ink, map, matches, size),
        map};
    // A map that places the symbol where an earlier one does would only read it again.
    for (size_t i = 1; i < std::size(candidates); ++i)
      for (size_t j = 0; j < i && candidates[i]; ++j)
        if (candidates[j] && SamePlaces(*candidates[i], *candidates[j], size)) candidates[i].reset();
    AztecFailedReadings failed;
    // The map's modules read through the black matrix or the greyscale and decoded; the least
    // grid error share of the readings goes to *offBy where the grid tells it.
    auto read = [&](const ModulePlaces& place, bool fromGrey, std::optional<double>* offBy) {
      std::optional<AztecModules> modules;
      if (!fromGrey)
        modules = [&ink, place](int x, int y) { return ink.at(place(x, y)); };
      else if (grey.given())
        modules = GreyModules(grey, place, size, ink.inverted);
      if (!modules) return false;
      const AztecModules upright = [&](int x, int y) {
        orientation.apply(x, y);
        return (*modules)(x, y);
      };
      if (offBy != nullptr)
        if (const auto share = AztecGridErrorShare(upright, ring->mode)) *offBy = std::min(offBy->value_or(1.0), *share);
      content = DecodeAztecModules(upright, ring->mode, &failed);
      return content.has_value();
    };
    // Each map's modules through the black matrix, then through the greyscale; then each map
    // refitted region by region, free and then steady, through both. A refit of a large
    // symbol costs as much as some hundred readings, so where the reference grid tells how
    // far off each map's reading is, only the nearest map is refitted (the one that read after
    // a refit was always the nearest), and not when it is off by nearly as much as chance (none
    // that read was off by more than 0.36 before it).
    constexpr double kMaxRefittedGridErrorShare = 0.4;
    std::array<std::optional<double>, std::size(candidates)> offBy{};
    auto refitted = [&](size_t i) {
      if (!offBy[i]) return true;
      for (size_t j = 0; j < offBy.size(); ++j)
        if (offBy[j] && (*offBy[j] < *offBy[i] || (*offBy[j] == *offBy[i] && j < i))) return false;
      return *offBy[i] <= kMaxRefittedGridErrorShare;
    };
    for (int pass = 0; pass < 4 && !used; ++pass)
      for (size_t i = 0; i < std::size(candidates); ++i) {
        const auto& candidate = candidates[i];
        if (!candidate) continue;
        bool found = false;
        if (pass < 2) {
          found = read(PlacesThrough(*candidate), pass == 1, &offBy[i]);
        } else if (refitted(i)) {
          const ModulePlaces local = LocallyRefitted(ink, *candidate, size, pass == 3);
          found = read(local, false, nullptr) || read(local, true, nullptr);
        }
        if (found) {
          used = candidate;
          break;
        }
      }
    if (!content) continue;
    const TPerspectiveTransform& found = *used;
    AztecDetected detected;
    detected.content = std::move(*content);
    detected.mirrored = orientation.mirrored;
    const double half = size / 2.0;
    static constexpr double kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (size_t k = 0; k < 4; ++k) {
      int cx = static_cast<int>(kSigns[k][0]), cy = static_cast<int>(kSigns[k][1]);
      orientation.apply(cx, cy);
      detected.corners[k] = found.map({cx * half, cy * half});
    }
    return detected;
  }
  return std::nullopt;
}

}  // namespace

BullseyeQuery AztecBullseyes() { return {{true, 1.0, 3, true}, kMaxBullseyes}; }

std::vector<AztecDetected> ReadAztecSymbols(const TBitMatrix& image, bool all, const TLuminanceSource* luminance,
                                            const std::vector<Bullseye>* eyes) {
  std::vector<AztecDetected> symbols;
  Grey grey(luminance, image);
  std::vector<Bullseye> own;
  if (eyes == nullptr) {
    const BullseyeQuery query = AztecBullseyes();
    own = FindBullseyes(image, query.shape, query.limit);
    eyes = &own;
  }
  for (const Bullseye& eye : *eyes) {
    auto detected = ReadAt(Ink{image, !eye.darkCentre}, grey, eye);
    if (!detected) continue;
    symbols.push_back(std::move(*detected));
    if (!all) break;
  }
  return symbols;
}

}  // namespace quillon
