#pragma once

#include <cmath>
#include <optional>

namespace quillon {

// A point of the image or of a symbol's module space, in double precision. Image points are
// in continuous pixel coordinates: pixel (i, j) covers [i, i + 1) x [j, j + 1).
struct PointF {
  double x = 0;
  double y = 0;
};

inline PointF operator+(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
inline PointF operator-(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }
inline PointF operator*(double s, PointF a) { return {s * a.x, s * a.y}; }
inline double dot(PointF a, PointF b) { return a.x * b.x + a.y * b.y; }
inline double cross(PointF a, PointF b) { return a.x * b.y - a.y * b.x; }
inline double length(PointF a) { return std::hypot(a.x, a.y); }

// A point of module space and where it lies in the image.
struct PointMatch {
  PointF module;
  PointF image;
};

// The point where the lines through a, b and through c, d cross; nothing when they are
// (nearly) parallel or a pair is one point.
std::optional<PointF> intersectLines(PointF a, PointF b, PointF c, PointF d);

}  // namespace quillon
