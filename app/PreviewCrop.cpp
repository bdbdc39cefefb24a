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
  if (!(previewWidth > 0 && previewHeight > 0)) return {0, frameWidth, frameHeight};
  const long double exact =
      static_cast<long double>(frameWidth) * previewHeight / previewWidth;
  const int cropHeight = static_cast<int>(std::trunc(std::min(exact, kMaxCropHeight)));
  const int top = (frameHeight - cropHeight) / 2;
  return {top, frameWidth, frameHeight - 2 * top};
}

}  // namespace quillon::app
