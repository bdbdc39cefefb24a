#include "SymbolOutline.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QLineF>

namespace quillon::app {
namespace {

double SquaredDistance(QPointF a, QPointF b) {
  const QPointF d = a - b;
  return QPointF::dotProduct(d, d);
}

// A version 1 symbol, which has no alignment pattern, is 21 modules wide: its finder centres
// lie 3.5 modules inside its edges and 14 apart, so its edges lie a quarter of that span out.
constexpr double kMarginWithoutAlignment = 0.25;

// The symbol's corners from the finder centres: the corner between the other two is the one
// opposite the longest side, whatever order the reader reported them in. In the frame of the
// finder centres (b at 0, a and c at 1), the alignment pattern of a symbol d modules wide lies
// at r = (d - 10) / (d - 7) on both axes and the edges 3.5 / (d - 7) = 7 (1 - r) / 6 outside
// the centres; an alignment point gives r, and with it the margin of a symbol of any version.
QPolygonF CornersOf(QPointF a, QPointF b, QPointF c, const std::optional<QPointF>& alignment) {
  const double ab = SquaredDistance(a, b);
  const double bc = SquaredDistance(b, c);
  const double ca = SquaredDistance(c, a);
  if (ab >= bc && ab >= ca)
    std::swap(b, c);  // c is the corner
  else if (bc >= ca)
    std::swap(a, b);  // a is the corner
  const QPointF u = a - b;
  const QPointF v = c - b;
  double margin = kMarginWithoutAlignment;
  const double det = u.x() * v.y() - u.y() * v.x();
  if (alignment && std::abs(det) > 1e-9) {
    const QPointF p = *alignment - b;
    const double ru = (p.x() * v.y() - p.y() * v.x()) / det;
    const double rv = (u.x() * p.y() - u.y() * p.x()) / det;
    const double r = std::clamp((ru + rv) / 2, 0.5, 0.99);
    margin = 7 * (1 - r) / 6;
  }
  const auto at = [&](double su, double sv) { return b + su * u + sv * v; };
  return QPolygonF({at(1 + margin, -margin), at(-margin, -margin), at(-margin, 1 + margin),
                    at(1 + margin, 1 + margin)});
}

QPolygonF LineAcross(const std::vector<QPointF>& points) {
  const QPointF direction = points.back() - points.front();
  const auto along = [&](QPointF p) { return QPointF::dotProduct(p - points.front(), direction); };
  const auto [low, high] = std::minmax_element(
      points.begin(), points.end(), [&](QPointF p, QPointF q) { return along(p) < along(q); });
  return QPolygonF({*low, *high});
}

}  // namespace

TSymbolOutline OutlineOf(TBarcodeFormat format, const std::vector<QPointF>& points) {
  if (points.empty()) return {};
  if (format == TBarcodeFormat::QR_CODE && points.size() >= 3) {
    const std::optional<QPointF> alignment =
        points.size() >= 4 ? std::optional<QPointF>(points[3]) : std::nullopt;
    return {CornersOf(points[0], points[1], points[2], alignment), true};
  }
  if (points.size() == 1) return {QPolygonF({points[0]}), false};
  return {LineAcross(points), false};
}

QPolygonF InView(const TSymbolOutline& outline, const TPreviewPlacement& placement) {
  QPolygonF mapped;
  mapped.reserve(outline.points.size());
  for (const QPointF& point : outline.points) mapped << placement.ToView(point);
  return mapped;
}

}  // namespace quillon::app
