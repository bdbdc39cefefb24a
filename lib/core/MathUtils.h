#pragma once

namespace quillon {

// Euclidean distance in double precision.
double pointDistance(double aX, double aY, double bX, double bY);

}  // namespace quillon
