#include "maxicode/MaxiCodeDetector.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Bullseye.h"
#include "core/GridSampler.h"
#include "core/LinearSystem.h"
#include "core/PerspectiveTransform.h"
#include "core/ShiftSearch.h"
#include "maxicode/MaxiCodeGrid.h"

namespace quillon {

namespace {

constexpr int kMaxBullseyes = 16;
constexpr int kRays = 64;
// Radii of the ring boundaries from the centre outward, in module pitches; the last one
// borders on data and is not used.
constexpr double kBoundaryRadii[] = {0.577, 1.362, 2.146, 2.931, 3.716};
constexpr double kRowPitch = 0.8660254037844386;  // rows of hexagons, sqrt(3) / 2 apart
constexpr int kCentreRow = 16, kCentreColumn = 14;
constexpr double kBullseyeReach = 4.6;  // in module pitches: the rings and the light ring about them
constexpr double kMaxTypicalRingResidual = 0.2;  // in module pitches

// The modules about the bullseye that every symbol has alike (the six orientation clusters,
// the light ring inside them and the two dark modules of the top-right corner).
struct Fixed {
  int row, column;
  bool dark;
};
constexpr Fixed kFixed[] = {
    {0, 28, true},   {0, 29, true},   {9, 10, true},   {9, 11, true},   {9, 16, false},
    {9, 17, false},  {10, 11, true},  {10, 17, false}, {10, 18, false}, {11, 11, false},
    {15, 7, true},   {16, 7, false},  {16, 8, true},   {16, 9, false},  {16, 19, false},
    {16, 20, true},  {16, 21, false}, {17, 20, true},  {21, 11, false}, {21, 16, false},
    {22, 10, true},  {22, 11, false}, {22, 17, true},  {23, 10, true},  {23, 16, false},
    {23, 17, true}};

// A module's centre in module pitches from the bullseye's centre, y down.
PointF ModuleOffset(double row, double column) {
  return {column + (static_cast<int>(row) % 2 != 0 ? 0.5 : 0.0) - kCentreColumn, (row - kCentreRow) * kRowPitch};
}

// The affine map of module space onto the image that the ring boundaries fit, up to a turn:
// image = centre + axes * module.
// A tilt may be given: module points are first divided by 1 + tilt . m, a plane seen at a
// slant.
struct Ellipse {
  PointF centre;
  std::array<double, 4> axes;  // row-major 2 x 2
  PointF tilt;
  PointF map(PointF m) const {
    const double w = 1 + tilt.x * m.x + tilt.y * m.y;
    m = (1 / w) * m;
    return centre + PointF{axes[0] * m.x + axes[1] * m.y, axes[2] * m.x + axes[3] * m.y};
  }
};

struct RingPoint {
  PointF p;  // relative to the bullseye's centre as found
  double radius;
};

// The quadratic form (p - t)' Q (p - t) = r^2 through the points, least squares, solved
// linearly for Q, Q t and t' Q t.
std::optional<Ellipse> FitRings(const std::vector<RingPoint>& points, PointF origin) {
  if (points.size() < 12) return std::nullopt;
  std::array<std::array<double, 7>, 6> normal{};
  for (const RingPoint& rp : points) {
    const double x = rp.p.x, y = rp.p.y;
    const double row[7] = {x * x, 2 * x * y, y * y, -2 * x, -2 * y, 1, rp.radius * rp.radius};
    for (size_t i = 0; i < 6; ++i)
      for (size_t j = 0; j < 7; ++j) normal[i][j] += row[i] * row[j];
  }
  if (!SolveLinearSystem<6>(normal)) return std::nullopt;
  const double q11 = normal[0][6], q12 = normal[1][6], q22 = normal[2][6];
  const double det = q11 * q22 - q12 * q12;
  if (!(det > 0) || !(q11 > 0)) return std::nullopt;
  // t = Q^-1 v; S = Q^-1 = A A'; A = V diag(sqrt(eigenvalues of S)).
  const double s11 = q22 / det, s12 = -q12 / det, s22 = q11 / det;
  const PointF t{s11 * normal[3][6] + s12 * normal[4][6], s12 * normal[3][6] + s22 * normal[4][6]};
  const double trace = s11 + s22, gap = std::sqrt(std::max(0.0, (s11 - s22) * (s11 - s22) / 4 + s12 * s12));
  const double l1 = trace / 2 + gap, l2 = trace / 2 - gap;
  if (!(l2 > 0)) return std::nullopt;
  const double angle = 0.5 * std::atan2(2 * s12, s11 - s22);
  const double c = std::cos(angle), s = std::sin(angle);
  Ellipse e;
  e.centre = origin + t;
  e.axes = {c * std::sqrt(l1), -s * std::sqrt(l2), s * std::sqrt(l1), c * std::sqrt(l2)};
  return e;
}

// The map turned by `angle` (and mirrored) within module space first.
Ellipse Turned(const Ellipse& e, double angle, bool mirrored) {
  const double c = std::cos(angle), s = std::sin(angle), f = mirrored ? -1 : 1;
  // axes * R(angle) * diag(1, f)
  Ellipse t = e;
  t.axes = {e.axes[0] * c + e.axes[1] * s, (-e.axes[0] * s + e.axes[1] * c) * f,
            e.axes[2] * c + e.axes[3] * s, (-e.axes[2] * s + e.axes[3] * c) * f};
  return t;
}

template <typename Map>
bool DarkAt(const TBitMatrix& image, const Map& map, double row, double column) {
  return pixelAt(image, map.map(ModuleOffset(row, column))).value_or(false);
}

template <typename Map>
TBitMatrix SampleModules(const TBitMatrix& image, const Map& map) {
  TBitMatrix grid(kMaxiCodeColumns, kMaxiCodeRows);
  for (int row = 0; row < kMaxiCodeRows; ++row)
    for (int column = 0; column < kMaxiCodeColumns; ++column) grid.SetBit(column, row, DarkAt(image, map, row, column));
  return grid;
}

// How purely the map samples a block of rows and columns, each module moved by `shift` in
// module space: of six points a third of a pitch about each module's centre, how many are of
// the centre's colour. Highest where the sample points lie at the hexagons' centres.
template <typename Map>
int Purity(const TBitMatrix& image, const Map& map, int row0, int row1, int column0, int column1, PointF shift) {
  static const std::array<PointF, 6> kAbout = [] {
    std::array<PointF, 6> about;
    for (size_t i = 0; i < about.size(); ++i)
      about[i] = {std::cos(M_PI / 3 * static_cast<double>(i)) / 3, std::sin(M_PI / 3 * static_cast<double>(i)) / 3};
    return about;
  }();
  int pure = 0;
  for (int row = row0; row < row1; ++row)
    for (int column = column0; column < column1; ++column) {
      // The bullseye's rings and the light ring about them are no hexagons.
      if (length(ModuleOffset(row, column)) < kBullseyeReach) continue;
      const PointF m = ModuleOffset(row, column) + shift;
      const std::optional<bool> centre = pixelAt(image, map.map(m));
      if (!centre) continue;
      for (const PointF& d : kAbout) pure += pixelAt(image, map.map(m + d)) == centre;
    }
  return pure;
}

// The plane map refitted to where the hexagons lie: in each block of modules about the
// bullseye, the shift of up to half a pitch that samples them most purely tells where the
// block's middle really is; a homography through those and the centre, first on blocks near
// the bullseye (where the first map is off by less than half a pitch), then on blocks over
// the whole symbol through the nearer fit. Corrects the rings' misleading scale (printing
// and rendering vary their width to the pitch) and perspective, which grows outward.
template <typename Map>
std::optional<TPerspectiveTransform> FitToHexagons(const TBitMatrix& image, const Map& first, PointF centre) {
  struct Block {
    int row0, row1, column0, column1;
  };
  auto refit = [&](const auto& map, const std::array<int, 4>& rows,
                   const std::array<int, 4>& columns) -> std::optional<TPerspectiveTransform> {
    std::vector<PointMatch> matches{{{0, 0}, centre}};
    for (size_t i = 0; i < 3; ++i)
      for (size_t j = 0; j < 3; ++j) {
        if (i == 1 && j == 1) continue;
        const Block b{rows[i], rows[i + 1], columns[j], columns[j + 1]};
        int best = -1;
        const PointF shift = BestShift(
            {0, 0}, [&](PointF at) { return Purity(image, map, b.row0, b.row1, b.column0, b.column1, at); }, &best);
        if (best <= 0) continue;
        const PointF middle = 0.5 * (ModuleOffset(b.row0, b.column0) + ModuleOffset(b.row1 - 1, b.column1 - 1));
        matches.push_back({middle, map.map(middle + shift)});
      }
    if (matches.size() < 6) return std::nullopt;
    auto fit = TPerspectiveTransform::Fit(matches);
    if (!fit || !fit->isFinite()) return std::nullopt;
    return fit;
  };
  const auto closest = refit(first, {7, 13, 20, 26}, {5, 11, 18, 24});
  if (!closest) return std::nullopt;
  const auto near = refit(*closest, {5, 12, 21, 28}, {4, 11, 19, 26});
  if (!near) return std::nullopt;
  const auto whole = refit(*near, {0, 11, 22, 33}, {0, 10, 20, 30});
  if (!whole) return std::nullopt;
  return refit(*whole, {0, 11, 22, 33}, {0, 10, 20, 30});
}

int FixedAgreement(const TBitMatrix& image, const Ellipse& map) {
  int score = 0;
  for (const Fixed& f : kFixed) score += DarkAt(image, map, f.row, f.column) == f.dark;
  return score;
}

std::optional<MaxiCodeDetected> ReadAt(const TBitMatrix& image, const Bullseye& eye) {
  const auto crossings = RingBoundaries(image, eye, static_cast<int>(std::size(kBoundaryRadii)), kRays);
  std::vector<RingPoint> points;
  for (size_t k = 0; k < std::size(kBoundaryRadii); ++k)
    for (const auto& c : crossings[k])
      if (c) points.push_back({*c - eye.centre, kBoundaryRadii[k]});
  auto fit = FitRings(points, eye.centre);
  if (!fit) return std::nullopt;
  // Once more without the crossings furthest off the first fit (specks, gaps).
  {
    std::vector<double> residuals;
    auto residual = [&](const RingPoint& rp) {
      const PointF d = (eye.centre + rp.p) - fit->centre;
      const double det = fit->axes[0] * fit->axes[3] - fit->axes[1] * fit->axes[2];
      const PointF m{(fit->axes[3] * d.x - fit->axes[1] * d.y) / det, (-fit->axes[2] * d.x + fit->axes[0] * d.y) / det};
      return std::abs(length(m) - rp.radius);
    };
    // Off by more than a quarter pitch and well beyond the typical residual: a rendering's
    // rings may all sit a little off their nominal radii, which the hexagons' fit corrects.
    for (const RingPoint& rp : points) residuals.push_back(residual(rp));
    std::vector<double> sorted = residuals;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double typical = sorted[sorted.size() / 2];
    // A symbol's rings lie on one ellipse in the image, to a typical 0.13 pitch at the most
    // with perspective, blur and a rendering's own ring widths; the square rings of an Aztec
    // bullseye, and other rings that are no MaxiCode's, lie further off any (0.24 and more
    // for nine in ten of those an Aztec symbol shows), and would cost all the fitting below.
    if (typical > kMaxTypicalRingResidual) return std::nullopt;
    const double limit = std::max(0.25, 2.5 * typical);
    std::vector<RingPoint> kept;
    for (size_t i = 0; i < points.size(); ++i)
      if (residuals[i] < limit) kept.push_back(points[i]);
    if (kept.size() * 2 < points.size()) return std::nullopt;
    fit = FitRings(kept, eye.centre);
    if (!fit) return std::nullopt;
  }
  // The turn, mirroring and scale whose fixed modules agree best, the turn in degrees and
  // then refined. Renderings draw the rings a little wider or narrower to the pitch, so the
  // rings' fit may be some per cent off in scale, which the outer fixed modules feel.
  struct Pose {
    int score = -1;
    double angle = 0;
    bool mirrored = false;
    double scale = 1;
  };
  auto posed = [&](double angle, bool mirrored, double scale) {
    Ellipse e = Turned(*fit, angle, mirrored);
    for (double& a : e.axes) a *= scale;
    return e;
  };
  std::vector<Pose> poses;
  for (double scale : {1.0, 0.93, 1.07, 0.87})
    for (int mirrored = 0; mirrored < 2; ++mirrored)
      for (int degree = 0; degree < 360; degree += 2) {
        const double angle = degree * M_PI / 180;
        poses.push_back({FixedAgreement(image, posed(angle, mirrored == 1, scale)), angle, mirrored == 1, scale});
      }
  std::stable_sort(poses.begin(), poses.end(), [](const Pose& a, const Pose& b) { return a.score > b.score; });
  const int total = static_cast<int>(std::size(kFixed));
  for (size_t n = 0; n < std::min<size_t>(poses.size(), 4); ++n) {
    const Pose& pose = poses[n];
    if (pose.score < total - 4) break;
    // The middle of the turns that agree as well about this one.
    double low = pose.angle, high = pose.angle;
    const double step = M_PI / 360;
    while (high - pose.angle < 0.2 &&
           FixedAgreement(image, posed(high + step, pose.mirrored, pose.scale)) >= pose.score) high += step;
    while (pose.angle - low < 0.2 &&
           FixedAgreement(image, posed(low - step, pose.mirrored, pose.scale)) >= pose.score) low -= step;
    const Ellipse turned = posed((low + high) / 2, pose.mirrored, pose.scale);
    std::optional<MaxiCodeContent> content;
    std::array<PointF, 4> corners;
    const PointF topLeft = ModuleOffset(-0.5, -0.5), bottomRight = ModuleOffset(kMaxiCodeRows - 0.5, kMaxiCodeColumns);
    auto cornersOf = [&](const auto& map) {
      return std::array<PointF, 4>{map.map(topLeft), map.map({bottomRight.x, topLeft.y}), map.map(bottomRight),
                                   map.map({topLeft.x, bottomRight.y})};
    };
    if (const auto hexagons = FitToHexagons(image, turned, turned.centre)) {
      content = DecodeMaxiCode(MaxiCodeCodewords(SampleModules(image, *hexagons)));
      corners = cornersOf(*hexagons);
    }
    // Else a few scales about the nominal one and slight tilts of the rings' map.
    Ellipse map = turned;
    struct Try {
      double scale;
      PointF tilt;
    };
    std::vector<Try> tries;
    for (double scale : {1.0, 0.98, 1.02, 0.96, 1.04, 0.94, 1.06}) tries.push_back({scale, {0, 0}});
    for (double tx : {-0.008, -0.004, 0.0, 0.004, 0.008})
      for (double ty : {-0.008, -0.004, 0.0, 0.004, 0.008})
        for (double scale : {1.0, 0.97, 1.03})
          if (tx != 0 || ty != 0) tries.push_back({scale, {tx, ty}});
    for (size_t i = 0; !content && i < tries.size(); ++i) {
      map = turned;
      for (double& a : map.axes) a *= tries[i].scale;
      map.tilt = tries[i].tilt;
      content = DecodeMaxiCode(MaxiCodeCodewords(SampleModules(image, map)));
      if (content) corners = cornersOf(map);
    }
    if (!content) continue;
    MaxiCodeDetected detected;
    detected.content = std::move(*content);
    detected.corners = corners;
    return detected;
  }
  return std::nullopt;
}

}  // namespace

// The centre of either colour: a light-on-dark symbol is read from the inverted matrix, made
// only once such a bullseye is seen.
BullseyeQuery MaxiCodeBullseyes() { return {{false, 1.47, 4, true}, kMaxBullseyes}; }

std::vector<MaxiCodeDetected> ReadMaxiCodeSymbols(const TBitMatrix& image, bool all,
                                                  const std::vector<Bullseye>* eyes) {
  std::vector<MaxiCodeDetected> symbols;
  std::vector<Bullseye> own;
  if (eyes == nullptr) {
    const BullseyeQuery query = MaxiCodeBullseyes();
    own = FindBullseyes(image, query.shape, query.limit);
    eyes = &own;
  }
  std::optional<TBitMatrix> inverted;
  for (const Bullseye& eye : *eyes) {
    if (eye.darkCentre && !inverted) inverted = Inverted(image);
    auto detected = ReadAt(eye.darkCentre ? *inverted : image, eye);
    if (!detected) continue;
    symbols.push_back(std::move(*detected));
    if (!all) break;
  }
  return symbols;
}

}  // namespace quillon
