#pragma once

#include <vector>

#include <QPolygonF>

#include "PreviewCrop.h"

namespace quillon::app {

// The shape the preview draws over a decoded symbol, in frame coordinates: a quadrilateral
// along a two-dimensional symbol's edges, or a line across a linear symbol's bars.
struct TSymbolOutline {
  QPolygonF points;
  bool closed = false;  // a polygon, drawn with its last side
};

// The outline of a symbol whose position (quillon::Barcode::position, frame coordinates) is
// position: its corners give a closed polygon, a linear symbol's two line ends a line, and a
// single point a dot. Without points the outline is empty.
TSymbolOutline OutlineOf(const std::vector<QPointF>& position);

// The outline in the coordinates of the view that shows the frame as placement says.
QPolygonF InView(const TSymbolOutline& outline, const TPreviewPlacement& placement);

}  // namespace quillon::app
