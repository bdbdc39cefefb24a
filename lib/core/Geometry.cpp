/*
 * Finds where two lines cross by solving for a position along the first.
 */
#include "core/Geometry.h"

namespace quillon {

std::optional<PointF> intersectLines(PointF a, PointF b, PointF c, PointF d) {
  const PointF r = b - a, s = d - c;
  const double denominator = cross(r, s);
  // The negated comparison also rejects NaN; the zero test catches coincident points, where both
  // sides of the comparison are 0.
  if (!(std::abs(denominator) >= 1e-9 * length(r) * length(s)) || denominator == 0)
    return std::nullopt;
  const double t = cross(c - a, s) / denominator;
  return a + t * r;
}

}  // namespace quillon
