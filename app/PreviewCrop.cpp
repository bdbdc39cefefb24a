/*
 * Computes which rows of a frame a preview shows, where that crop lands in a view, and how frame
 * points map into it.
 */
#include "PreviewCrop.h"

#include <algorithm>
#include <cmath>

namespace quillon::app {
namespace {

// A preview far taller than wide must not ask for a bitmap of unbounded height.
constexpr long double kMaxCropHeight = 1 << 15;

}  // namespace

TPreviewCrop PreviewCrop(int frameWidth, int frameHeight, double previewWidth,
                         double previewHeight) {
  // Written as a negated test so that a NaN size also gives the whole frame.
  if (!(previewWidth > 0 && previewHeight > 0)) return {0, frameWidth, frameHeight};
  const long double exact =
      static_cast<long double>(frameWidth) * previewHeight / previewWidth;
  // The limit applies before the cast, which is undefined beyond int's range. A 1280 x 720 frame
  // in a 400 x 300 preview gives 960 rows, so top is -120 and the height 720 + 240 = 960.
  const int cropHeight = static_cast<int>(std::trunc(std::min(exact, kMaxCropHeight)));
  const int top = (frameHeight - cropHeight) / 2;
  return {top, frameWidth, frameHeight - 2 * top};
}

TPreviewPlacement PlacePreview(const TPreviewCrop& crop, QSize viewSize) {
  const QSize bitmap(crop.width, crop.height);
  if (bitmap.isEmpty() || viewSize.isEmpty()) return {crop, QRect()};
  const QSize fitted = bitmap.scaled(viewSize, Qt::KeepAspectRatio);
  const QPoint corner((viewSize.width() - fitted.width()) / 2,
                      (viewSize.height() - fitted.height()) / 2);
  return {crop, QRect(corner, fitted)};
}

QPointF TPreviewPlacement::ToView(QPointF framePoint) const {
  // An empty target also stands for an empty crop, so this keeps the divisions below from dividing
  // by zero.
  if (target.isEmpty()) return target.topLeft();
  const double x = framePoint.x() * target.width() / crop.width;
  // With top 60, 360 crop rows and a target 180 high, frame row 150 lands 45 pixels below the
  // target's top.
  const double y = (framePoint.y() - crop.top) * target.height() / crop.height;
  return QPointF(target.left() + x, target.top() + y);
}

}  // namespace quillon::app
