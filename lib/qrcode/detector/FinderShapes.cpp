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
    if (sideLength < 2) return std::nullopt;
    const PointF unit = (1.0 / sideLength) * direction;
    const double tolerance = std::max(1.0, 0.08 * sideLength);
    PointF mean;
    int n = 0;
    double sxx = 0, sxy = 0, syy = 0;
    std::vector<PointF> near;
    for (const PointF& p : outline) {
      const double t = dot(p - a, unit) / sideLength;
      if (t < 0.15 || t > 0.85 || std::abs(cross(unit, p - a)) > tolerance) continue;
      near.push_back(p);
      mean = mean + p;
      ++n;
    }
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
    if (!p || length(*p - corners[k]) > 0.25 * length(corners[(k + 1) % 4] - corners[k]))
      refined[k] = corners[k];
    else
      refined[k] = *p;
  }
  return refined;
}

double quadArea(const std::array<PointF, 4>& q) {
  return 0.5 * (cross(q[0], q[1]) + cross(q[1], q[2]) + cross(q[2], q[3]) + cross(q[3], q[0]));
}

}  // namespace

std::vector<FinderShape> FindFinderShapes(const RunComponents& components) {
  const auto& all = components.components();
  std::vector<FinderShape> shapes;
  for (size_t i = 0; i < all.size(); ++i) {
    const RunComponents::Component& core = all[i];
    if (!core.black || core.parent < 0) continue;
    const RunComponents::Component& ring = all[core.parent];
    if (ring.parent < 0 || ring.filledArea < kMinRingArea) continue;
    const double share = static_cast<double>(core.filledArea) / ring.filledArea;
    if (share < kMinCoreShare || share > kMaxCoreShare) continue;
    // The core fills the white ring's hole nearly alone.
    if (core.filledArea < 0.85 * (ring.filledArea - ring.area)) continue;
    const RunComponents::Component& outer = all[ring.parent];
    if (outer.filledArea < kMinOuterShare * ring.filledArea) continue;
    const PointF ringCentre{ring.filledSumX / ring.filledArea, ring.filledSumY / ring.filledArea};
    const PointF coreCentre{core.filledSumX / core.filledArea, core.filledSumY / core.filledArea};
    const double side = std::sqrt(static_cast<double>(ring.filledArea));
    if (length(coreCentre - ringCentre) > 0.15 * side) continue;

    const std::vector<PointF> outline = outlineOf(components, core.parent);
    auto quad = quadrilateralOf(outline, ringCentre);
    if (!quad) continue;
    double area = quadArea(*quad);
    if (area < 0) {
      std::swap((*quad)[1], (*quad)[3]);
      area = -area;
    }
    const double cover = area / static_cast<double>(ring.filledArea);
    if (cover < kMinQuadCover || cover > kMaxQuadCover) continue;
    const auto toRing = Homography::FromUnitSquare(*quad);
    if (!toRing) continue;

    // The white ring spans modules 1 to 6 of the pattern's 7.
    FinderShape shape;
    shape.centre = toRing->map({0.5, 0.5});
    const PointF outerCorners[4] = {{-0.2, -0.2}, {1.2, -0.2}, {1.2, 1.2}, {-0.2, 1.2}};
    double perimeter = 0;
    for (int k = 0; k < 4; ++k) shape.corners[k] = toRing->map(outerCorners[k]);
    for (int k = 0; k < 4; ++k) perimeter += length(shape.corners[(k + 1) % 4] - shape.corners[k]);
    shape.moduleSize = perimeter / 28.0;
    shapes.push_back(shape);
  }
  return shapes;
}

}  // namespace quillon
