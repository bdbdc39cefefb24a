#pragma once

#include <vector>

#include <QPolygonF>

#include "PreviewCrop.h"
#include "core/BarcodeFormat.h"

namespace quillon::app {

// The shape the preview draws over a decoded symbol, in frame coordinates: a quadrilateral
// along a QR symbol's edges, or a line across a linear symbol's bars.
struct TSymbolOutline {
  QPolygonF points;
  bool closed = false;  // a quadrilateral, drawn with its fourth side
};

// The outline of a symbol of format whose result points are points (frame coordinates). A QR
// symbol's three finder centres, and the alignment point where one follows them, give the
// parallelogram of its edges. A linear symbol gives the line between its two outermost points
// (an add-on's points extend it). Without points the outline is empty.
TSymbolOutline OutlineOf(TBarcodeFormat format, const std::vector<QPointF>& points);

// The outline in the coordinates of the view that shows the frame as placement says.
QPolygonF InView(const TSymbolOutline& outline, const TPreviewPlacement& placement);

}  // namespace quillon::app
