#pragma once

#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "PreviewCrop.h"
#include "SymbolOutline.h"

namespace quillon::app {

// Shows the bitmap it holds scaled to fit, centred, keeping its shape, and over it the
// outlines of the symbols last read from it; over live frames they fade once no reading has
// renewed them for a while.
class TImageView : public QWidget {
 public:
  // Outlines stay fully drawn this long after their reading, then fade out over kFadeMs.
  static constexpr int kHoldMs = 1000;
  static constexpr int kFadeMs = 400;

  explicit TImageView(QWidget* parent = nullptr);
  const QImage& Bitmap() const { return bitmap_; }
  // crop: the part of the frame the bitmap holds; a still image is its own whole frame.
  void SetBitmap(QImage bitmap, const TPreviewCrop& crop);
  void SetBitmap(QImage bitmap) {
    const QSize size = bitmap.size();
    SetBitmap(std::move(bitmap), WholeImage(size));
  }

  // Replaces the outlines (frame coordinates) by those of a new reading. Outlines over a live
  // frame fade; those over a still image stay until it is replaced or they are cleared.
  void SetOutlines(std::vector<TSymbolOutline> outlines, bool fade);
  void ClearOutlines();
  // How the frame lies in the view now, the outlines in view coordinates and their opacity
  // (1 while held, falling to 0 as they fade; 0 without outlines).
  TPreviewPlacement Placement() const { return PlacePreview(crop_, size()); }
  std::vector<QPolygonF> OutlinesInView() const;
  double OutlineOpacity() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage bitmap_;
  TPreviewCrop crop_;
  std::vector<TSymbolOutline> outlines_;
  bool fade_ = false;
  QElapsedTimer readAt_;
  QTimer fadeTimer_;  // repaints while the outlines fade
};

}  // namespace quillon::app
