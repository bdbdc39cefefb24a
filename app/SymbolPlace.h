#pragma once

#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "quillon/Barcode.h"

namespace quillon::app {

// Where a live preview looks first in its next frame: around the symbols the last frame held,
// their bounding box grown by a quarter of its size each way (the camera or the label moves a
// little between frames) and clipped to the frame. Empty when there were none, or when the place
// would cover most of the frame, which is then scanned whole at no greater cost.
QRect NextPlace(const std::vector<Barcode>& found, QSize frame);

// Moves the points of barcodes read in a crop of a frame into the frame's coordinates: the
// crop's top-left pixel is corner.
void MoveIntoFrame(std::vector<Barcode>& barcodes, QPoint corner);

}  // namespace quillon::app
