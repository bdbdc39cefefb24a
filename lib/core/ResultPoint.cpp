/*
 * Compares, hashes, prints and measures points, and puts three of them into a fixed order.
 * Equality and hash both work on the exact float coordinates. OrderBestPatterns finds the corner
 * point with Distance, then settles the turn direction with crossProductZ.
 */
#include "core/ResultPoint.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "core/Exceptions.h"
#include "core/MathUtils.h"

namespace quillon {

bool TResultPoint::Equals(const TResultPoint* other) const {
  return other != nullptr && other->Fx == Fx && other->Fy == Fy;
}

std::size_t TResultPoint::GetHashCode() const {
  // +0.0f keeps -0 and +0, which compare equal, on one hash.
  const std::size_t hx = std::hash<float>{}(Fx + 0.0f);
  const std::size_t hy = std::hash<float>{}(Fy + 0.0f);
  return hx * 31 + hy;
}

const std::string& TResultPoint::ToString() const {
  if (FToString.empty()) {
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "(%.15Lg),(%.15Lg)", static_cast<long double>(Fx),
                  static_cast<long double>(Fy));
    FToString = buffer;
  }
  return FToString;
}

float TResultPoint::Distance(const TResultPoint& pattern1, const TResultPoint& pattern2) {
  const double d = pointDistance(pattern1.Fx, pattern1.Fy, pattern2.Fx, pattern2.Fy);
  // A NaN distance would fail both tests in OrderBestPatterns and fall through to its last branch,
  // so a non-finite one raises here instead.
  if (!std::isfinite(d)) throw TGeneralError("TResultPoint.Distance");
  return static_cast<float>(d);
}

float TResultPoint::crossProductZ(const TResultPoint& pointA, const TResultPoint& pointB,
                                  const TResultPoint& pointC) {
  const float bX = pointB.Fx;
  const float bY = pointB.Fy;
  return (pointC.Fx - bX) * (pointA.Fy - bY) - (pointC.Fy - bY) * (pointA.Fx - bX);
}

void TResultPoint::OrderBestPatterns(std::shared_ptr<TResultPoint> patterns[3]) {
  const float zeroOneDistance = Distance(*patterns[0], *patterns[1]);
  const float oneTwoDistance = Distance(*patterns[1], *patterns[2]);
  const float zeroTwoDistance = Distance(*patterns[0], *patterns[2]);

  std::shared_ptr<TResultPoint> pointA, pointB, pointC;
  // The point that is not on the longest side becomes B; on a tie the earlier branch wins.
  if (oneTwoDistance >= zeroOneDistance && oneTwoDistance >= zeroTwoDistance) {
    pointB = patterns[0];
    pointA = patterns[1];
    pointC = patterns[2];
  } else if (zeroTwoDistance >= oneTwoDistance && zeroTwoDistance >= zeroOneDistance) {
    pointB = patterns[1];
    pointA = patterns[0];
    pointC = patterns[2];
  } else {
    pointB = patterns[2];
    pointA = patterns[0];
    pointC = patterns[1];
  }
  // A negative product means the opposite turn: for (0,0), (10,0), (0,10), B is (0,0) and the
  // product is -100, so A becomes (0,10) and C (10,0). Points on one line give 0 and are not
  // swapped.
  if (crossProductZ(*pointA, *pointB, *pointC) < 0.0f) std::swap(pointA, pointC);
  patterns[0] = std::move(pointA);
  patterns[1] = std::move(pointB);
  patterns[2] = std::move(pointC);
}

}  // namespace quillon
