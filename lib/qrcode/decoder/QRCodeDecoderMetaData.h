#pragma once

#include <utility>
#include <vector>

namespace quillon {

// Extra information of a QR decode: whether the symbol was read mirrored (transposed).
class TQRCodeDecoderMetaData {
 public:
  explicit TQRCodeDecoderMetaData(bool mirrored) : FMirrored(mirrored) {}
  bool IsMirrored() const { return FMirrored; }

  // When mirrored and there are 3 or more points, exchanges the first and the third, so that
  // the points name the finder patterns as they lie in the image.
  template <typename TPoint>
  void applyMirroredCorrection(std::vector<TPoint>& points) const {
    if (FMirrored && points.size() >= 3) std::swap(points[0], points[2]);
  }

 private:
  bool FMirrored;
};

}  // namespace quillon
