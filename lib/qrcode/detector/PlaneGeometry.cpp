#include "qrcode/detector/PlaneGeometry.h"

#include <algorithm>
#include <utility>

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
  n.scale = spread > 1e-12 ? std::sqrt(2.0) / spread : 1.0;
  return n;
}

// Solves the n x n system a x = b in place by elimination with partial pivoting; false when
// it is singular.
template <size_t N>
bool solve(std::array<std::array<double, N + 1>, N>& a) {
  for (size_t col = 0; col < N; ++col) {
    size_t pivot = col;
    for (size_t r = col + 1; r < N; ++r)
      if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
    if (std::abs(a[pivot][col]) < 1e-12) return false;
    std::swap(a[col], a[pivot]);
    for (size_t r = 0; r < N; ++r) {
      if (r == col) continue;
      const double f = a[r][col] / a[col][col];
      if (f == 0) continue;
      for (size_t c = col; c <= N; ++c) a[r][c] -= f * a[col][c];
    }
  }
  for (size_t r = 0; r < N; ++r) a[r][N] /= a[r][r];
  return true;
}

}  // namespace

std::optional<Homography> Homography::Fit(std::span<const PointMatch> matches) {
  if (matches.size() < 4) return std::nullopt;
  const Normalisation from = normalisationOf(matches, [](const PointMatch& m) { return m.module; });
  const Normalisation to = normalisationOf(matches, [](const PointMatch& m) { return m.image; });

  // Normal equations of the linear form: u = h0 x + h1 y + h2 - h6 x u - h7 y u, likewise v.
  std::array<std::array<double, 9>, 8> normal{};
  for (const PointMatch& m : matches) {
    const PointF p = from.apply(m.module);
    const PointF q = to.apply(m.image);
    const double rows[2][9] = {{p.x, p.y, 1, 0, 0, 0, -p.x * q.x, -p.y * q.x, q.x},
                               {0, 0, 0, p.x, p.y, 1, -p.x * q.y, -p.y * q.y, q.y}};
    for (const auto& row : rows)
      for (size_t i = 0; i < 8; ++i)
        for (size_t j = 0; j < 9; ++j) normal[i][j] += row[i] * row[j];
  }
  if (!solve<8>(normal)) return std::nullopt;

  // Undo the normalisations: H = T_to^-1 * Hn * T_from.
  double hn[9];
  for (size_t i = 0; i < 8; ++i) hn[i] = normal[i][8];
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
  if (std::abs(h[8]) < 1e-15) return std::nullopt;
  Homography result;
  for (size_t i = 0; i < 8; ++i) result.h_[i] = h[i] / h[8];
  for (double v : result.h_)
    if (!std::isfinite(v)) return std::nullopt;
  return result;
}

std::optional<Homography> Homography::FromUnitSquare(const std::array<PointF, 4>& corners) {
  const PointMatch matches[4] = {{{0, 0}, corners[0]},
                                 {{1, 0}, corners[1]},
                                 {{1, 1}, corners[2]},
                                 {{0, 1}, corners[3]}};
  return Fit(matches);
}

PointF Homography::scaleAt(PointF p) const {
  const PointF dx = map({p.x + 0.5, p.y}) - map({p.x - 0.5, p.y});
  const PointF dy = map({p.x, p.y + 0.5}) - map({p.x, p.y - 0.5});
  return {length(dx), length(dy)};
}

std::optional<PointF> intersectLines(PointF a, PointF b, PointF c, PointF d) {
  const PointF r = b - a, s = d - c;
  const double denominator = cross(r, s);
  if (std::abs(denominator) < 1e-9 * length(r) * length(s)) return std::nullopt;
  const double t = cross(c - a, s) / denominator;
  return a + t * r;
}

}  // namespace quillon
