/*
 * Computes the straight-line distance between two points from their squared coordinate
 * differences.
 */
#include "core/MathUtils.h"

#include <cmath>

namespace quillon {

double pointDistance(double aX, double aY, double bX, double bY) {
  const double dx = aX - bX;
  const double dy = aY - bY;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace quillon
