/*
 * Builds and applies projective maps of the plane. A map between two quadrilaterals goes by way of
 * the unit square: the adjugate of one square-to-corners map is combined with another such map.
 * Fit instead solves a least-squares system over many matches, in normalised coordinates that it
 * undoes afterwards. The corner builders return their map unchecked, so their callers need
 * isFinite, while Fit makes that check itself.
 */
#include "core/PerspectiveTransform.h"

#include <array>
#include <cmath>
#include <utility>

#include "core/LinearSystem.h"

namespace quillon {
namespace {

// Centres the points on their mean and scales them to a mean distance of sqrt(2), which
// keeps the least-squares system well conditioned whatever the coordinates' range.
struct Normalisation {
  PointF mean;
  double scale = 1;
  PointF apply(PointF p) const { return scale * (p - mean); }
};

template <typename Get>
Normalisation normalisationOf(std::span<const PointMatch> matches, Get get) {
  Normalisation n;
  for (const PointMatch& m : matches) n.mean = n.mean + get(m);
  n.mean = (1.0 / static_cast<double>(matches.size())) * n.mean;
  double spread = 0;
  for (const PointMatch& m : matches) spread += length(get(m) - n.mean);
  spread /= static_cast<double>(matches.size());
  // Points that all coincide have no spread to divide by. Scale 1 keeps the numbers finite and
  // leaves the refusal to the solver.
  n.scale = spread > 1e-12 ? std::sqrt(2.0) / spread : 1.0;
  return n;
}

}  // namespace

TPerspectiveTransform::TPerspectiveTransform(double a11, double a21, double a31, double a12,
                                             double a22, double a32, double a13, double a23,
                                             double a33)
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
    double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
    double x0p, double y0p, double x1p, double y1p, double x2p, double y2p, double x3p,
    double y3p) {
  const TPerspectiveTransform toSquare = quadrilateralToSquare(x0, y0, x1, y1, x2, y2, x3, y3);
  const TPerspectiveTransform fromSquare =
      squareToQuadrilateral(x0p, y0p, x1p, y1p, x2p, y2p, x3p, y3p);
  return fromSquare.multiply(toSquare);
}

TPerspectiveTransform TPerspectiveTransform::quadrilateralToSquare(double x0, double y0,
                                                                   double x1, double y1,
                                                                   double x2, double y2,
                                                                   double x3, double y3) {
  return squareToQuadrilateral(x0, y0, x1, y1, x2, y2, x3, y3).adjoint();
}

TPerspectiveTransform TPerspectiveTransform::squareToQuadrilateral(double x0, double y0,
                                                                   double x1, double y1,
                                                                   double x2, double y2,
                                                                   double x3, double y3) {
  // Both sums are zero exactly when the corners form a parallelogram, as with x values 0, 2, 2, 0:
  // 0 - 2 + 2 - 0 = 0. The map is then affine and needs no perspective terms.
  const double dx3 = x0 - x1 + x2 - x3;
  const double dy3 = y0 - y1 + y2 - y3;
  if (dx3 == 0.0 && dy3 == 0.0) {
    return TPerspectiveTransform(x1 - x0, x2 - x1, x0, y1 - y0, y2 - y1, y0, 0.0, 0.0, 1.0);
  }
  const double dx1 = x1 - x2;
  const double dx2 = x3 - x2;
  const double dy1 = y1 - y2;
  const double dy2 = y3 - y2;
  // This is the cross product of the two sides meeting at corner 2. It is zero when corners 1, 2
  // and 3 lie on a line, and the divisions then give coefficients that are not finite, which
  // isFinite reports.
  const double denominator = dx1 * dy2 - dx2 * dy1;
  const double a13 = (dx3 * dy2 - dx2 * dy3) / denominator;
  const double a23 = (dx1 * dy3 - dx3 * dy1) / denominator;
  // Example: corners (0,0), (4,0), (3,2), (1,2) give a13 = 0 and a23 = 1, hence a11 = 4, a21 = 2
  // and a22 = 4. The square's corner (1,1) then maps to (6 / 2, 4 / 2) = (3, 2), which is corner
  // 2.
  return TPerspectiveTransform(x1 - x0 + a13 * x1, x3 - x0 + a23 * x3, x0, y1 - y0 + a13 * y1,
                               y3 - y0 + a23 * y3, y0, a13, a23, 1.0);
}

std::optional<TPerspectiveTransform> TPerspectiveTransform::Fit(
    std::span<const PointMatch> matches) {
  // Each match gives two equations, so four are the fewest that can fix the eight unknowns.
  if (matches.size() < 4) return std::nullopt;
  const Normalisation from = normalisationOf(matches, [](const PointMatch& m) { return m.module; });
  const Normalisation to = normalisationOf(matches, [](const PointMatch& m) { return m.image; });

  // Normal equations of the linear form: u = h0 x + h1 y + h2 - h6 x u - h7 y u, likewise v.
  std::array<std::array<double, 9>, 8> normal{};
  // Each match adds its two rows multiplied by their own transpose, so the system stays 8 x 8
  // however many matches there are. Column 8 gathers the right-hand sides.
  for (const PointMatch& m : matches) {
    const PointF p = from.apply(m.module);
    const PointF q = to.apply(m.image);
    const double rows[2][9] = {{p.x, p.y, 1, 0, 0, 0, -p.x * q.x, -p.y * q.x, q.x},
                               {0, 0, 0, p.x, p.y, 1, -p.x * q.y, -p.y * q.y, q.y}};
    for (const auto& row : rows)
      for (size_t i = 0; i < 8; ++i)
        for (size_t j = 0; j < 9; ++j) normal[i][j] += row[i] * row[j];
  }
  if (!SolveLinearSystem<8>(normal)) return std::nullopt;

  // Undo the normalisations: H = T_to^-1 * Hn * T_from, H in row-major order acting on
  // column vectors.
  double hn[9];
  for (size_t i = 0; i < 8; ++i) hn[i] = normal[i][8];
  // The ninth coefficient is not solved for: a projective map is fixed only up to a factor, and
  // setting this one to 1 chooses it.
  hn[8] = 1;
  const double sf = from.scale, sx = -from.scale * from.mean.x, sy = -from.scale * from.mean.y;
  // Hn * T_from, with T_from = [[sf, 0, sx], [0, sf, sy], [0, 0, 1]].
  double m[9];
  for (int r = 0; r < 3; ++r) {
    m[3 * r + 0] = hn[3 * r + 0] * sf;
    m[3 * r + 1] = hn[3 * r + 1] * sf;
    m[3 * r + 2] = hn[3 * r + 0] * sx + hn[3 * r + 1] * sy + hn[3 * r + 2];
  }
  // T_to^-1 = [[1/st, 0, mx], [0, 1/st, my], [0, 0, 1]].
  const double is = 1.0 / to.scale;
  double h[9];
  for (int c = 0; c < 3; ++c) {
    h[c] = is * m[c] + to.mean.x * m[6 + c];
    h[3 + c] = is * m[3 + c] + to.mean.y * m[6 + c];
    h[6 + c] = m[6 + c];
  }
  // h[8] is the denominator at module point (0,0). If it is close to zero, that point maps towards
  // infinity and the coefficients cannot be scaled to end in 1.
  if (!(std::abs(h[8]) >= 1e-15)) return std::nullopt;
  const double w = h[8];
  // H acts on column vectors while the class uses row vectors, so the two matrices are transposes.
  // Row-major H is therefore already in the column-by-column order the constructor takes.
  const TPerspectiveTransform result(h[0] / w, h[1] / w, h[2] / w, h[3] / w, h[4] / w, h[5] / w,
                                     h[6] / w, h[7] / w, 1.0);
  if (!result.isFinite()) return std::nullopt;
  return result;
}

TPerspectiveTransform TPerspectiveTransform::adjoint() const {
  // Needs no division by the determinant, so even a singular map gets through here without an
  // error.
  return TPerspectiveTransform(
      Fa22 * Fa33 - Fa23 * Fa32, Fa23 * Fa31 - Fa21 * Fa33, Fa21 * Fa32 - Fa22 * Fa31,
      Fa13 * Fa32 - Fa12 * Fa33, Fa11 * Fa33 - Fa13 * Fa31, Fa12 * Fa31 - Fa11 * Fa32,
      Fa12 * Fa23 - Fa13 * Fa22, Fa13 * Fa21 - Fa11 * Fa23, Fa11 * Fa22 - Fa12 * Fa21);
}

TPerspectiveTransform TPerspectiveTransform::multiply(const TPerspectiveTransform& o) const {
  // With row vectors the map applied first stands on the left, so each entry is a row of o times a
  // column of this map. Swapping the operands would reverse the order of the maps.
  return TPerspectiveTransform(
      Fa11 * o.Fa11 + Fa21 * o.Fa12 + Fa31 * o.Fa13, Fa11 * o.Fa21 + Fa21 * o.Fa22 + Fa31 * o.Fa23,
      Fa11 * o.Fa31 + Fa21 * o.Fa32 + Fa31 * o.Fa33, Fa12 * o.Fa11 + Fa22 * o.Fa12 + Fa32 * o.Fa13,
      Fa12 * o.Fa21 + Fa22 * o.Fa22 + Fa32 * o.Fa23, Fa12 * o.Fa31 + Fa22 * o.Fa32 + Fa32 * o.Fa33,
      Fa13 * o.Fa11 + Fa23 * o.Fa12 + Fa33 * o.Fa13, Fa13 * o.Fa21 + Fa23 * o.Fa22 + Fa33 * o.Fa23,
      Fa13 * o.Fa31 + Fa23 * o.Fa32 + Fa33 * o.Fa33);
}

void TPerspectiveTransform::transformPoints(std::span<float> points) const {
  for (size_t k = 0; k + 1 < points.size(); k += 2) {
    const PointF p = map({points[k], points[k + 1]});
    points[k] = static_cast<float>(p.x);
    points[k + 1] = static_cast<float>(p.y);
  }
}

PointF TPerspectiveTransform::scaleAt(PointF p) const {
  // Differences are taken half a unit to either side of p because under perspective the scale
  // changes from point to point.
  const PointF dx = map({p.x + 0.5, p.y}) - map({p.x - 0.5, p.y});
  const PointF dy = map({p.x, p.y + 0.5}) - map({p.x, p.y - 0.5});
  return {length(dx), length(dy)};
}

bool TPerspectiveTransform::isFinite() const {
  for (double v : {Fa11, Fa12, Fa13, Fa21, Fa22, Fa23, Fa31, Fa32, Fa33})
    if (!std::isfinite(v)) return false;
  // Finite coefficients are not enough: a zero determinant means the map squashes the plane onto a
  // line or a point and cannot be inverted.
  const double determinant = Fa11 * (Fa22 * Fa33 - Fa23 * Fa32) -
                             Fa21 * (Fa12 * Fa33 - Fa13 * Fa32) +
                             Fa31 * (Fa12 * Fa23 - Fa13 * Fa22);
  return std::isfinite(determinant) && determinant != 0;
}

}  // namespace quillon
