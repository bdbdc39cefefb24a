#include "SymbolPlace.h"

#include <algorithm>
#include <cmath>

namespace quillon::app {
namespace {

// Above this share of the frame a place saves too little to be worth a scan of its own.
constexpr double kMaxPlaceShare = 0.6;

}  // namespace

QRect NextPlace(const std::vector<Barcode>& found, QSize frame) {
  double left = frame.width(), top = frame.height(), right = 0, bottom = 0;
  for (const Barcode& barcode : found)
    for (const Point& p : barcode.position) {
      left = std::min<double>(left, p.x);
      top = std::min<double>(top, p.y);
      right = std::max<double>(right, p.x);
      bottom = std::max<double>(bottom, p.y);
    }
  if (right < left || bottom < top) return {};
  // Linear symbols report the ends of one line across them: a quarter of the width above and
  // below the line holds enough of their bars.
  const double growX = (right - left) / 4, growY = std::max(bottom - top, right - left) / 4;
  const QRect place = QRect(QPoint(static_cast<int>(std::floor(left - growX)),
                                   static_cast<int>(std::floor(top - growY))),
                            QPoint(static_cast<int>(std::ceil(right + growX)),
                                   static_cast<int>(std::ceil(bottom + growY))))
                          .intersected(QRect(QPoint(0, 0), frame));
  const double share = static_cast<double>(place.width()) * place.height() /
                       (static_cast<double>(frame.width()) * frame.height());
  return share > kMaxPlaceShare ? QRect() : place;
}

void MoveIntoFrame(std::vector<Barcode>& barcodes, QPoint corner) {
  for (Barcode& barcode : barcodes)
    for (Point& p : barcode.position) {
      p.x += static_cast<float>(corner.x());
      p.y += static_cast<float>(corner.y());
    }
}

}  // namespace quillon::app
