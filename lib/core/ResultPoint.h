#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace quillon {

// A point in image coordinates where a reader saw part of a symbol. Points are shared
// (std::shared_ptr) between the finder that made them and every result that reports them.
class TResultPoint {
 public:
  TResultPoint(float pX, float pY) : Fx(pX), Fy(pY) {}
  virtual ~TResultPoint() = default;

  float x() const { return Fx; }
  float y() const { return Fy; }
  void setX(float value) { Fx = value; }
  void setY(float value) { Fy = value; }

  // Exact equality of both coordinates; null is never equal.
  bool Equals(const TResultPoint* other) const;
  // Hash of the coordinates: equal points hash equally.
  std::size_t GetHashCode() const;
  // "(x),(y)" in %g style with 15 significant digits of the widened coordinates. Built on the
  // first call and cached: later calls return the same text even if x or y have changed.
  const std::string& ToString() const;

  static float Distance(const TResultPoint& pattern1, const TResultPoint& pattern2);
  // REQUIRES: patterns[0..2] valid. Reorders in place to (A, B, C): B is the corner opposite
  // the longest side, and A and C follow the turn direction.
  static void OrderBestPatterns(std::shared_ptr<TResultPoint> patterns[3]);

 protected:
  float Fx;
  float Fy;

 private:
  static float crossProductZ(const TResultPoint& pointA, const TResultPoint& pointB,
                             const TResultPoint& pointC);
  mutable std::string FToString;
};

using TResultPointPtr = std::shared_ptr<TResultPoint>;

// Told of each candidate point a finder records; may be empty.
using TResultPointCallback = std::function<void(const TResultPoint&)>;

}  // namespace quillon

template <>
struct std::hash<quillon::TResultPoint> {
  std::size_t operator()(const quillon::TResultPoint& p) const { return p.GetHashCode(); }
};
