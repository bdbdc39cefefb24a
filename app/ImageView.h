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
// outlines of the symbols last read from the frame, which fade once no reading has renewed
// them for a while.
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

  // Replaces the outlines (frame coordinates) by those of a new reading.
  void SetOutlines(std::vector<TSymbolOutline> outlines);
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
  QElapsedTimer readAt_;
  QTimer fade_;  // repaints while the outlines fade
};

}  // namespace quillon::app
