/*
 * Builds a symbol's outline from its points and maps it to view coordinates, point by point.
 */
#include "SymbolOutline.h"

namespace quillon::app {

TSymbolOutline OutlineOf(const std::vector<QPointF>& position) {
  QPolygonF points;
  for (const QPointF& point : position) points << point;
  return {points, points.size() >= 3};
}

// The closed flag is not carried over, so the caller takes it from outline.
QPolygonF InView(const TSymbolOutline& outline, const TPreviewPlacement& placement) {
  QPolygonF mapped;
  mapped.reserve(outline.points.size());
  for (const QPointF& point : outline.points) mapped << placement.ToView(point);
  return mapped;
}

}  // namespace quillon::app
