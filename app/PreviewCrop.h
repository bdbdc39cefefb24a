#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>

namespace quillon::app {

// The rows of a W x H frame that the preview shows: the full width, and the height that gives
// the preview's shape, centred. top is negative when the preview is relatively taller than the
// frame; the rows outside the frame are then black. height is H - 2 * top, one more than the
// exact crop height when H minus that height is odd.
struct TPreviewCrop {
  int top = 0;
  int width = 0;
  int height = 0;
};

// previewWidth and previewHeight are the preview's logical size; a preview without area
// shows the whole frame. The crop is at most 32768 rows tall.
TPreviewCrop PreviewCrop(int frameWidth, int frameHeight, double previewWidth,
                         double previewHeight);

// The crop of a still image: all of it.
inline TPreviewCrop WholeImage(QSize size) { return {0, size.width(), size.height()}; }

// Where a frame's crop lands in the view that shows it: the crop's bitmap scaled to fit the
// view keeping its shape (to whole pixels, as the toolkit scales it), centred. The preview
// draws its bitmap into target and the outline of a decoded symbol maps its points with
// ToView, so the two cannot drift apart.
struct TPreviewPlacement {
  TPreviewCrop crop;
  QRect target;
  // A point in frame coordinates (as the scan of the crop reports it, plus crop.top on y)
  // in view coordinates.
  QPointF ToView(QPointF framePoint) const;
};

TPreviewPlacement PlacePreview(const TPreviewCrop& crop, QSize viewSize);

}  // namespace quillon::app
