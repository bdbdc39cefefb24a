#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <span>

namespace quillon {

// A point of the image or of a symbol's module space, in double precision.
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

// A plane projective map from module space to the image, in double precision.
class Homography {
 public:
  // The least-squares map through the matches (exact for four in general position); nothing
  // when fewer than four are given or they do not fix a map (three or more on a line).
  static std::optional<Homography> Fit(std::span<const PointMatch> matches);
  // The map of the unit square's corners (0,0), (1,0), (1,1), (0,1) onto corners, in turn.
  static std::optional<Homography> FromUnitSquare(const std::array<PointF, 4>& corners);

  PointF map(PointF p) const {
    const double w = h_[6] * p.x + h_[7] * p.y + 1.0;
    return {(h_[0] * p.x + h_[1] * p.y + h_[2]) / w, (h_[3] * p.x + h_[4] * p.y + h_[5]) / w};
  }
  // Image pixels per module along module-space x and y at p (lengths of the derivative's
  // columns).
  PointF scaleAt(PointF p) const;

 private:
  std::array<double, 8> h_{};
};

// The point where the lines through a, b and through c, d cross; nothing when they are
// (nearly) parallel.
std::optional<PointF> intersectLines(PointF a, PointF b, PointF c, PointF d);

}  // namespace quillon
