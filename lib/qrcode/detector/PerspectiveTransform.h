#pragma once

#include <span>

namespace quillon {

// A plane projective map in single precision, applied to the row vector (x, y, 1):
// (x, y) -> ((a11 x + a21 y + a31) / den, (a12 x + a22 y + a32) / den) with
// den = a13 x + a23 y + a33. An immutable value.
class TPerspectiveTransform {
 public:
  // The coefficients column by column.
  TPerspectiveTransform(float a11, float a21, float a31, float a12, float a22, float a32,
                        float a13, float a23, float a33);

  // Maps corner k of the first quadrilateral onto corner k of the second. A degenerate
  // quadrilateral gives a transform whose images are not finite.
  static TPerspectiveTransform quadrilateralToQuadrilateral(
      float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
      float x0p, float y0p, float x1p, float y1p, float x2p, float y2p, float x3p, float y3p);
  // Maps the corners onto (0,0), (1,0), (1,1), (0,1) in that order.
  static TPerspectiveTransform quadrilateralToSquare(float x0, float y0, float x1, float y1,
                                                     float x2, float y2, float x3, float y3);
  // Maps (0,0), (1,0), (1,1), (0,1) onto the corners in that order.
  static TPerspectiveTransform squareToQuadrilateral(float x0, float y0, float x1, float y1,
                                                     float x2, float y2, float x3, float y3);

  // Replaces each pair (x, y) in points by its image. REQUIRES: an even number of values.
  void transformPoints(std::span<float> points) const;
  // The same for parallel arrays. REQUIRES: yValues.size() >= xValues.size().
  void transformPoints(std::span<float> xValues, std::span<float> yValues) const;

  float a11() const { return Fa11; }
  float a12() const { return Fa12; }
  float a13() const { return Fa13; }
  float a21() const { return Fa21; }
  float a22() const { return Fa22; }
  float a23() const { return Fa23; }
  float a31() const { return Fa31; }
  float a32() const { return Fa32; }
  float a33() const { return Fa33; }

 private:
  // The adjugate: the inverse up to a scalar factor, which the projective division cancels.
  TPerspectiveTransform adjoint() const;
  // The map that applies other first and then this transform.
  TPerspectiveTransform multiply(const TPerspectiveTransform& other) const;

  float Fa11, Fa12, Fa13, Fa21, Fa22, Fa23, Fa31, Fa32, Fa33;
};

}  // namespace quillon
