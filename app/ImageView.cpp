/*
 * Paints a bitmap fitted into the widget and symbol outlines on top of it. The placement is worked
 * out from the crop and the widget's current size at each paint, so picture and outlines move
 * together when the view is resized. SetOutlines starts a clock from which the opacity is
 * computed; for fading outlines the timer merely triggers repaints, and clears them once the
 * opacity has reached 0.
 */
#include "ImageView.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <QPainter>

namespace quillon::app {
namespace {

// A bright line on a dark rim stands out on light paper and on dark scenes alike.
const QColor kOutlineColour(40, 220, 70);
const QColor kRimColour(0, 60, 20, 160);

// Four pixels, thinner round a symbol small in the view so that its modules stay visible.
double LineWidth(const QPolygonF& shape, bool closed) {
  constexpr double kWidth = 4;
  if (!closed) return kWidth;
  double shortest = std::numeric_limits<double>::max();
  for (qsizetype i = 0; i < shape.size(); ++i)
    shortest = std::min(shortest, QLineF(shape[i], shape[(i + 1) % shape.size()]).length());
  // A tenth of the shortest side, held between 1 and 4 pixels: a side of 25 gives 2.5, one of 80
  // gives 4 and one of 6 gives 1.
  return std::clamp(shortest / 10, 1.0, kWidth);
}

}  // namespace

TImageView::TImageView(QWidget* parent) : QWidget(parent) {
  fadeTimer_.setInterval(40);
  connect(&fadeTimer_, &QTimer::timeout, this, [this] {
    // Clearing also stops the timer, so the periodic repaints end with the fade.
    if (OutlineOpacity() <= 0) ClearOutlines();
    update();
  });
}

void TImageView::SetBitmap(QImage bitmap, const TPreviewCrop& crop) {
  bitmap_ = std::move(bitmap);
  crop_ = crop;
  update();
}

void TImageView::SetOutlines(std::vector<TSymbolOutline> outlines, bool fade) {
  outlines_ = std::move(outlines);
  fade_ = fade;
  readAt_.start();
  if (fade)
    fadeTimer_.start();
  else
    fadeTimer_.stop();
  update();
}

void TImageView::ClearOutlines() {
  outlines_.clear();
  readAt_.invalidate();
  fadeTimer_.stop();
  update();
}

double TImageView::OutlineOpacity() const {
  if (outlines_.empty() || !readAt_.isValid()) return 0;
  if (!fade_) return 1;
  const qint64 age = readAt_.elapsed();
  if (age <= kHoldMs) return 1;
  // At an age of 1100 ms the opacity is 1 - 100 / 400 = 0.75; from 1400 ms on it is 0.
  return std::max(0.0, 1.0 - static_cast<double>(age - kHoldMs) / kFadeMs);
}

std::vector<QPolygonF> TImageView::OutlinesInView() const {
  const TPreviewPlacement placement = Placement();
  std::vector<QPolygonF> mapped;
  for (const TSymbolOutline& outline : outlines_) mapped.push_back(InView(outline, placement));
  return mapped;
}

void TImageView::paintEvent(QPaintEvent*) {
  if (bitmap_.isNull()) return;
  const TPreviewPlacement placement = Placement();
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(placement.target, bitmap_);
  const double opacity = OutlineOpacity();
  if (opacity <= 0) return;
  painter.setRenderHint(QPainter::Antialiasing);
  // Outline points may lie outside the crop, and clipping keeps them off the margins around the
  // picture.
  painter.setClipRect(placement.target);
  painter.setOpacity(opacity);
  for (const TSymbolOutline& outline : outlines_) {
    const QPolygonF shape = InView(outline, placement);
    const double width = LineWidth(shape, outline.closed);
    // The rim goes first and is 3 pixels wider, so 1.5 pixels of it show on either side of the
    // bright line.
    for (const auto& [colour, extra] : {std::pair{kRimColour, 3.0}, std::pair{kOutlineColour, 0.0}}) {
      painter.setPen(QPen(colour, width + extra, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      if (shape.size() == 1)
        painter.drawPoint(shape.front());
      else if (outline.closed)
        painter.drawPolygon(shape);
      else
        painter.drawPolyline(shape);
    }
  }
}

}  // namespace quillon::app
