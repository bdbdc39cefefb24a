#pragma once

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

}  // namespace quillon::app
