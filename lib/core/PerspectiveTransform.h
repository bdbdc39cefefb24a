#pragma once

#include <optional>
#include <span>

#include "core/Geometry.h"

namespace quillon {

// A plane projective map (homography) in double precision, applied to the row vector
// (x, y, 1): (x, y) -> ((a11 x + a21 y + a31) / den, (a12 x + a22 y + a32) / den) with
// den = a13 x + a23 y + a33. An immutable value, shared by every symbology that samples a
// module grid: built from four corner correspondences, or fitted to many.
// A degenerate quadrilateral (three corners on a line) gives a map whose images are not
// finite; isFinite() tells, and Fit() refuses such input outright.
class TPerspectiveTransform {
 public:
  // The identity.
  TPerspectiveTransform() : TPerspectiveTransform(1, 0, 0, 0, 1, 0, 0, 0, 1) {}
  // The coefficients column by column.
  TPerspectiveTransform(double a11, double a21, double a31, double a12, double a22, double a32,
                        double a13, double a23, double a33);

  // Maps corner k of the first quadrilateral onto corner k of the second.
  static TPerspectiveTransform quadrilateralToQuadrilateral(
      double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
      double x0p, double y0p, double x1p, double y1p, double x2p, double y2p, double x3p,
      double y3p);
  // Maps the corners onto (0,0), (1,0), (1,1), (0,1) in that order.
  static TPerspectiveTransform quadrilateralToSquare(double x0, double y0, double x1, double y1,
                                                     double x2, double y2, double x3, double y3);
  // Maps (0,0), (1,0), (1,1), (0,1) onto the corners in that order.
  static TPerspectiveTransform squareToQuadrilateral(double x0, double y0, double x1, double y1,
                                                     double x2, double y2, double x3, double y3);
  // The least-squares map from module space to the image through the matches (exact for four
  // in general position); nothing when fewer than four are given, they do not fix a map
  // (three or more on a line) or the fit is not finite.
  static std::optional<TPerspectiveTransform> Fit(std::span<const PointMatch> matches);

  PointF map(PointF p) const {
    const double w = 1.0 / (Fa13 * p.x + Fa23 * p.y + Fa33);
    return {(Fa11 * p.x + Fa21 * p.y + Fa31) * w, (Fa12 * p.x + Fa22 * p.y + Fa32) * w};
  }
  // Replaces each pair (x, y) in points by its image. REQUIRES: an even number of values.
  void transformPoints(std::span<float> points) const;
  // Image pixels per unit along x and along y at p (lengths of the derivative's columns,
  // taken over one unit centred on p).
  PointF scaleAt(PointF p) const;
  // True when every coefficient is finite and the map is not singular.
  bool isFinite() const;

  double a11() const { return Fa11; }
  double a12() const { return Fa12; }
  double a13() const { return Fa13; }
  double a21() const { return Fa21; }
  double a22() const { return Fa22; }
  double a23() const { return Fa23; }
  double a31() const { return Fa31; }
  double a32() const { return Fa32; }
  double a33() const { return Fa33; }

 private:
  // The adjugate: the inverse up to a scalar factor, which the projective division cancels.
  TPerspectiveTransform adjoint() const;
  // The map that applies other first and then this transform.
  TPerspectiveTransform multiply(const TPerspectiveTransform& other) const;

  double Fa11, Fa12, Fa13, Fa21, Fa22, Fa23, Fa31, Fa32, Fa33;
};

}  // namespace quillon
