/*
 * Maps points between two quadrilaterals in homogeneous coordinates, going through the unit
 * square. The source quadrilateral's map to the square is chained with the square's map to the
 * target, and the resulting coefficients are then applied to points in place. Corners must be
 * given in the same order around both quadrilaterals, since they are matched by position.
 */
#include "qrcode/detector/PerspectiveTransform.h"

namespace quillon {

// The arguments come in threes, one per output: the x, y and constant terms of the new x, then of
// the new y, then of the divisor. The second index therefore names the output.
TPerspectiveTransform::TPerspectiveTransform(float a11, float a21, float a31, float a12,
                                             float a22, float a32, float a13, float a23,
                                             float a33)
    : Fa11(a11),
      Fa12(a12),
      Fa13(a13),
      Fa21(a21),
      Fa22(a22),
      Fa23(a23),
      Fa31(a31),
      Fa32(a32),
      Fa33(a33) {}

TPerspectiveTransform TPerspectiveTransform::quadrilateralToQuadrilateral(
    float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float x0p,
    float y0p, float x1p, float y1p, float x2p, float y2p, float x3p, float y3p) {
  const TPerspectiveTransform toSquare = quadrilateralToSquare(x0, y0, x1, y1, x2, y2, x3, y3);
  const TPerspectiveTransform fromSquare =
      squareToQuadrilateral(x0p, y0p, x1p, y1p, x2p, y2p, x3p, y3p);
  // multiply applies its argument first, so points pass through toSquare and then fromSquare;
  // swapping the operands would give a different map.
  return fromSquare.multiply(toSquare);
}

TPerspectiveTransform TPerspectiveTransform::quadrilateralToSquare(float x0, float y0, float x1,
                                                                   float y1, float x2, float y2,
                                                                   float x3, float y3) {
  // The adjoint is the inverse times the determinant, and that common factor cancels when a point
  // is divided by its divisor.
  return squareToQuadrilateral(x0, y0, x1, y1, x2, y2, x3, y3).adjoint();
}

TPerspectiveTransform TPerspectiveTransform::squareToQuadrilateral(float x0, float y0, float x1,
                                                                   float y1, float x2, float y2,
                                                                   float x3, float y3) {
  const float dx3 = x0 - x1 + x2 - x3;
  const float dy3 = y0 - y1 + y2 - y3;
  // Both sums are zero exactly for a parallelogram, where the map is affine and the divisor stays
  // 1.
  if (dx3 == 0.0f && dy3 == 0.0f) {
    return TPerspectiveTransform(x1 - x0, x2 - x1, x0, y1 - y0, y2 - y1, y0, 0.0f, 0.0f, 1.0f);
  }
  const float dx1 = x1 - x2;
  const float dx2 = x3 - x2;
  const float dy1 = y1 - y2;
  const float dy2 = y3 - y2;
  // Zero when corners 1, 2 and 3 lie on a line, which leaves a13 and a23 non-finite. For (0,0),
  // (4,0), (3,2), (1,2) it is -4, giving a13 = 0 and a23 = 1, so (1,1) maps to (6/2, 4/2) = (3,2).
  const float denominator = dx1 * dy2 - dx2 * dy1;
  const float a13 = (dx3 * dy2 - dx2 * dy3) / denominator;
  const float a23 = (dx1 * dy3 - dx3 * dy1) / denominator;
  return TPerspectiveTransform(x1 - x0 + a13 * x1, x3 - x0 + a23 * x3, x0, y1 - y0 + a13 * y1,
                               y3 - y0 + a23 * y3, y0, a13, a23, 1.0f);
}

TPerspectiveTransform TPerspectiveTransform::adjoint() const {
  return TPerspectiveTransform(
      Fa22 * Fa33 - Fa23 * Fa32, Fa23 * Fa31 - Fa21 * Fa33, Fa21 * Fa32 - Fa22 * Fa31,
      Fa13 * Fa32 - Fa12 * Fa33, Fa11 * Fa33 - Fa13 * Fa31, Fa12 * Fa31 - Fa11 * Fa32,
      Fa12 * Fa23 - Fa13 * Fa22, Fa13 * Fa21 - Fa11 * Fa23, Fa11 * Fa22 - Fa12 * Fa21);
}

TPerspectiveTransform TPerspectiveTransform::multiply(const TPerspectiveTransform& o) const {
  return TPerspectiveTransform(
      Fa11 * o.Fa11 + Fa21 * o.Fa12 + Fa31 * o.Fa13, Fa11 * o.Fa21 + Fa21 * o.Fa22 + Fa31 * o.Fa23,
      Fa11 * o.Fa31 + Fa21 * o.Fa32 + Fa31 * o.Fa33, Fa12 * o.Fa11 + Fa22 * o.Fa12 + Fa32 * o.Fa13,
      Fa12 * o.Fa21 + Fa22 * o.Fa22 + Fa32 * o.Fa23, Fa12 * o.Fa31 + Fa22 * o.Fa32 + Fa32 * o.Fa33,
      Fa13 * o.Fa11 + Fa23 * o.Fa12 + Fa33 * o.Fa13, Fa13 * o.Fa21 + Fa23 * o.Fa22 + Fa33 * o.Fa23,
      Fa13 * o.Fa31 + Fa23 * o.Fa32 + Fa33 * o.Fa33);
}

void TPerspectiveTransform::transformPoints(std::span<float> points) const {
  // Points are interleaved x, y pairs; an unpaired last value is left untouched.
  for (size_t k = 0; k + 1 < points.size(); k += 2) {
    const float x = points[k];
    const float y = points[k + 1];
    const float den = Fa13 * x + Fa23 * y + Fa33;
    points[k] = (Fa11 * x + Fa21 * y + Fa31) / den;
    points[k + 1] = (Fa12 * x + Fa22 * y + Fa32) / den;
  }
}

void TPerspectiveTransform::transformPoints(std::span<float> xValues,
                                            std::span<float> yValues) const {
  // yValues must be at least as long as xValues, which alone sets the count.
  for (size_t k = 0; k < xValues.size(); ++k) {
    const float x = xValues[k];
    const float y = yValues[k];
    const float den = Fa13 * x + Fa23 * y + Fa33;
    xValues[k] = (Fa11 * x + Fa21 * y + Fa31) / den;
    yValues[k] = (Fa12 * x + Fa22 * y + Fa32) / den;
  }
}

}  // namespace quillon
