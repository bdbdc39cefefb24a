#include "qrcode/detector/FinderShapes.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quillon {
namespace {

// Core over filled white ring: 9/25 for a crisp pattern; a black or white bleed of a quarter
// module each way gives 0.60 and 0.21.
constexpr double kMinCoreShare = 0.17;
constexpr double kMaxCoreShare = 0.66;
// The white ring's filled area in pixels below which the pattern is too small to sample.
constexpr int64_t kMinRingArea = 30;
// The black ring around the white one at least this much of the white one's filled area (49/25
// when crisp; more when the ring touches the modules around it).
constexpr double kMinOuterShare = 1.3;
// The quadrilateral fitted to the white ring's outline covers about its area; a disc's
// extreme-point quadrilateral covers only 0.64 of it.
constexpr double kMinQuadCover = 0.8;
constexpr double kMaxQuadCover = 1.25;

// A core whose white ring is broken: at least this many pixels, filling this much of its
// bounding box (a square turned 45 degrees fills half), the box no longer than this across.
constexpr int32_t kMinRayCoreArea = 9;
constexpr double kMinRayCoreFill = 0.4;
constexpr int kMaxRayCoreAspect = 3;
// Rays cast and how many must cross the pattern in proportion: the core ends at 1.5 / 3.5 of
// the way to the black ring's outer edge, the white ring at 2.5 / 3.5, give or take a
// quarter module's bleed either way.
constexpr int kRays = 16;
constexpr int kMinRays = 12;
constexpr double kMinRayCore = 0.28, kMaxRayCore = 0.58;
constexpr double kMinRayWhite = 0.56, kMaxRayWhite = 0.88;
// The quadrilateral through the rays' ends against the core's area times 49 / 9.
constexpr double kMinRayCover = 0.55, kMaxRayCover = 1.8;
// The rays reach this many core sides (3 modules) from the centre: the black ring ends 1.17
// sides out on the axes and 1.65 on the diagonals, and a quarter module's bleed each way.
constexpr double kRayReach = 2.2;
// Their step, in core sides: a quarter module.
constexpr double kRayStep = 1.0 / 12;

// A side of the extreme-point quadrilateral is refitted from the outline points along its
// middle 70 percent (the corners of a blurred pattern are rounded), lying within 8 percent
// of its length (at least a pixel) of it; a refitted corner further than a quarter of a side
// from the extreme point is a bad fit, and the extreme point stays.
constexpr double kSideFitFrom = 0.15, kSideFitTo = 0.85;
constexpr double kSideFitBand = 0.08;
constexpr double kMaxCornerMove = 0.25;
// A side shorter than this many pixels has too few outline points to fit.
constexpr double kMinSidePixels = 2;

// The core fills at least this much of the white ring's hole (a speck of black beside it in
// the hole is noise; a second core is another pattern), and its centre lies within this
// fraction of the ring's side of the ring's centre: the pattern is concentric.
constexpr double kMinHoleFill = 0.85;
constexpr double kMaxCentreOffset = 0.15;

// The outline of a filled region: the left and right ends of each row, the top and bottom
// ends of each column, in continuous pixel coordinates.
std::vector<PointF> outlineOf(const RunComponents& components, int label) {
  const RunComponents::Component& c = components.components()[label];
  const int columns = c.maxX - c.minX + 1;
  std::vector<int> top(columns, c.maxY + 1), bottom(columns, c.minY - 1);
  std::vector<PointF> outline;
  for (int y = c.minY; y <= c.maxY; ++y) {
    const auto runs = components.row(y);
    auto it = std::lower_bound(runs.begin(), runs.end(), c.minX,
                               [](const RunComponents::Run& r, int x) { return r.x1 <= x; });
    int left = -1, right = -1;
    for (; it != runs.end() && it->x0 <= c.maxX; ++it) {
      if (it->label != label) continue;
      if (left < 0) left = it->x0;
      right = it->x1;
    }
    if (left < 0) continue;
    outline.push_back({static_cast<double>(left), y + 0.5});
    outline.push_back({static_cast<double>(right), y + 0.5});
    for (int x = left; x < right; ++x) {
      top[x - c.minX] = std::min(top[x - c.minX], y);
      bottom[x - c.minX] = std::max(bottom[x - c.minX], y + 1);
    }
  }
  for (int i = 0; i < columns; ++i) {
    if (bottom[i] < top[i]) continue;
    outline.push_back({c.minX + i + 0.5, static_cast<double>(top[i])});
    outline.push_back({c.minX + i + 0.5, static_cast<double>(bottom[i])});
  }
  return outline;
}

// The corners of the quadrilateral around the outline: the extreme points first, then each
// side refitted as a line through the outline points along its middle.
std::optional<std::array<PointF, 4>> quadrilateralOf(const std::vector<PointF>& outline,
                                                     PointF centre) {
  const auto farthest = [&](auto score) {
    PointF best = outline.front();
    double bestScore = score(best);
    for (const PointF& p : outline)
      if (const double s = score(p); s > bestScore) bestScore = s, best = p;
    return std::make_pair(best, bestScore);
  };
  const PointF p0 = farthest([&](PointF p) { return length(p - centre); }).first;
  const PointF p2 = farthest([&](PointF p) { return length(p - p0); }).first;
  const PointF axis = p2 - p0;
  const auto [p1, d1] = farthest([&](PointF p) { return cross(axis, p - p0); });
  const auto [p3, d3] = farthest([&](PointF p) { return -cross(axis, p - p0); });
  if (d1 <= 0 || d3 <= 0) return std::nullopt;
  std::array<PointF, 4> corners = {p0, p1, p2, p3};

  std::array<PointF, 4> lineA, lineB;
  for (int side = 0; side < 4; ++side) {
    const PointF a = corners[side], b = corners[(side + 1) % 4];
    const PointF direction = b - a;
    const double sideLength = length(direction);
    if (sideLength < kMinSidePixels) return std::nullopt;
    const PointF unit = (1.0 / sideLength) * direction;
    const double tolerance = std::max(1.0, kSideFitBand * sideLength);
    PointF mean;
    int n = 0;
    double sxx = 0, sxy = 0, syy = 0;
    std::vector<PointF> near;
    for (const PointF& p : outline) {
      const double t = dot(p - a, unit) / sideLength;
      if (t < kSideFitFrom || t > kSideFitTo || std::abs(cross(unit, p - a)) > tolerance) continue;
      near.push_back(p);
      mean = mean + p;
      ++n;
    }
    // A line through fewer than three points says nothing more than the extreme points do.
    if (n < 3) {
      lineA[side] = a;
      lineB[side] = b;
      continue;
    }
    mean = (1.0 / n) * mean;
    for (const PointF& p : near) {
      const PointF d = p - mean;
      sxx += d.x * d.x;
      sxy += d.x * d.y;
      syy += d.y * d.y;
    }
    // The principal direction of the points.
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    lineA[side] = mean;
    lineB[side] = mean + PointF{std::cos(angle), std::sin(angle)};
  }
  std::array<PointF, 4> refined;
  for (int k = 0; k < 4; ++k) {
    const int before = (k + 3) % 4;
    const auto p = intersectLines(lineA[before], lineB[before], lineA[k], lineB[k]);
    if (!p || length(*p - corners[k]) > kMaxCornerMove * length(corners[(k + 1) % 4] - corners[k]))
      refined[k] = corners[k];
    else
      refined[k] = *p;
  }
  return refined;
}

double quadArea(const std::array<PointF, 4>& q) {
  return 0.5 * (cross(q[0], q[1]) + cross(q[1], q[2]) + cross(q[2], q[3]) + cross(q[3], q[0]));
}

// The shape of a pattern whose outer corners are quad (in turn, either way round).
std::optional<FinderShape> shapeOf(std::array<PointF, 4> quad, const PointF (&unitCorners)[4]) {
  if (quadArea(quad) < 0) std::swap(quad[1], quad[3]);
  const TPerspectiveTransform toQuad = TPerspectiveTransform::squareToQuadrilateral(
      quad[0].x, quad[0].y, quad[1].x, quad[1].y, quad[2].x, quad[2].y, quad[3].x, quad[3].y);
  if (!toQuad.isFinite()) return std::nullopt;
  FinderShape shape;
  shape.centre = toQuad.map({0.5, 0.5});
  double perimeter = 0;
  for (int k = 0; k < 4; ++k) shape.corners[k] = toQuad.map(unitCorners[k]);
  for (int k = 0; k < 4; ++k) perimeter += length(shape.corners[(k + 1) % 4] - shape.corners[k]);
  shape.moduleSize = perimeter / 28.0;
  return shape;
}

// A finder pattern around the black core of the component: the white ring's filled area
// fits the core, its outline a quadrilateral, a black ring around it.
std::optional<FinderShape> nestedShape(const RunComponents& components, size_t index) {
  const auto& all = components.components();
  const RunComponents::Component& core = all[index];
  if (!core.black || core.parent < 0) return std::nullopt;
  const RunComponents::Component& ring = all[core.parent];
  if (ring.parent < 0 || ring.filledArea < kMinRingArea) return std::nullopt;
  const double share = static_cast<double>(core.filledArea) / ring.filledArea;
  if (share < kMinCoreShare || share > kMaxCoreShare) return std::nullopt;
  if (core.filledArea < kMinHoleFill * (ring.filledArea - ring.area)) return std::nullopt;
  const RunComponents::Component& outer = all[ring.parent];
  if (outer.filledArea < kMinOuterShare * ring.filledArea) return std::nullopt;
  const PointF ringCentre{ring.filledSumX / ring.filledArea, ring.filledSumY / ring.filledArea};
  const PointF coreCentre{core.filledSumX / core.filledArea, core.filledSumY / core.filledArea};
  const double side = std::sqrt(static_cast<double>(ring.filledArea));
  if (length(coreCentre - ringCentre) > kMaxCentreOffset * side) return std::nullopt;

  const auto quad = quadrilateralOf(outlineOf(components, core.parent), ringCentre);
  if (!quad) return std::nullopt;
  const double cover = std::abs(quadArea(*quad)) / static_cast<double>(ring.filledArea);
  if (cover < kMinQuadCover || cover > kMaxQuadCover) return std::nullopt;
  // The white ring spans modules 1 to 6 of the pattern's 7: the outer corners lie a fifth of
  // its side beyond its own.
  constexpr PointF kRingToOuter[4] = {{-0.2, -0.2}, {1.2, -0.2}, {1.2, 1.2}, {-0.2, 1.2}};
  return shapeOf(*quad, kRingToOuter);
}

// Along a ray from a core's centre: where the core, the white ring and the black ring end,
// in pixels; nothing when the ray leaves the image or reach first.
std::optional<std::array<double, 3>> castRay(const TBitMatrix& image, PointF from,
                                             PointF direction, double reach, double step) {
  std::array<double, 3> ends{};
  int found = 0;
  for (double t = 0; t <= reach; t += step) {
    const double x = std::floor(from.x + t * direction.x), y = std::floor(from.y + t * direction.y);
    if (!(x >= 0 && y >= 0 && x < image.width() && y < image.height())) return std::nullopt;
    const bool dark = image.GetBit(static_cast<int>(x), static_cast<int>(y));
    // Dark while looking for the core's end and the ring's, light for the white ring's.
    if (dark == (found == 1)) {
      ends[found++] = t;
      if (found == 3) return ends;
    }
  }
  return std::nullopt;
}

// A finder pattern around a compact black component whose white ring is broken (blur, small
// modules) so that it encloses nothing: rays from the centre that cross core, white ring and
// black ring in the proportions 1.5 : 1 : 1, the black ring's outer ends fitted as a
// quadrilateral.
std::optional<FinderShape> rayShape(const TBitMatrix& image, const RunComponents::Component& core) {
  if (!core.black || core.filledArea < kMinRayCoreArea) return std::nullopt;
  const int boxWidth = core.maxX - core.minX + 1, boxHeight = core.maxY - core.minY + 1;
  if (core.area < kMinRayCoreFill * boxWidth * boxHeight) return std::nullopt;
  if (boxWidth > kMaxRayCoreAspect * boxHeight || boxHeight > kMaxRayCoreAspect * boxWidth)
    return std::nullopt;
  const PointF centre{core.filledSumX / core.filledArea, core.filledSumY / core.filledArea};
  // Steps of at least half a pixel.
  const double side = std::sqrt(static_cast<double>(core.filledArea));
  const double reach = kRayReach * side;
  const double step = std::max(0.5, kRayStep * side);

  std::vector<PointF> outline;
  int failed = 0;
  for (int k = 0; k < kRays; ++k) {
    // The four axis rays first: most components fail there, and two failing among them is
    // enough to pass on.
    const int ray = (k * 4 + k / 4) % kRays;
    const double angle = 2.0 * M_PI * ray / kRays;
    const PointF direction{std::cos(angle), std::sin(angle)};
    const auto ends = castRay(image, centre, direction, reach, step);
    const bool fits = ends && (*ends)[0] >= kMinRayCore * (*ends)[2] &&
                      (*ends)[0] <= kMaxRayCore * (*ends)[2] &&
                      (*ends)[1] >= kMinRayWhite * (*ends)[2] &&
                      (*ends)[1] <= kMaxRayWhite * (*ends)[2];
    if (!fits) {
      ++failed;
      if (failed > kRays - kMinRays || (k < 4 && failed > 1)) return std::nullopt;
      continue;
    }
    outline.push_back(centre + (*ends)[2] * direction);
  }
  const auto quad = quadrilateralOf(outline, centre);
  if (!quad) return std::nullopt;
  const double cover = std::abs(quadArea(*quad)) / (core.filledArea * 49.0 / 9.0);
  if (cover < kMinRayCover || cover > kMaxRayCover) return std::nullopt;
  constexpr PointF kUnit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  return shapeOf(*quad, kUnit);
}

}  // namespace

std::vector<FinderShape> FindFinderShapes(const TBitMatrix& image, const RunComponents& components,
                                          size_t limit) {
  const auto& all = components.components();
  std::vector<FinderShape> shapes;
  std::vector<bool> nested(all.size(), false);
  for (size_t i = 0; i < all.size() && shapes.size() < limit; ++i) {
    if (auto shape = nestedShape(components, i)) {
      shapes.push_back(*shape);
      nested[i] = true;
    }
  }
  for (size_t i = 0; i < all.size() && shapes.size() < limit; ++i)
    if (!nested[i])
      if (auto shape = rayShape(image, all[i])) shapes.push_back(*shape);
  return shapes;
}

}  // namespace quillon
