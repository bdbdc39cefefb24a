#pragma once

#include <memory>

#include "core/ResultPoint.h"

namespace quillon {

// The centre of an alignment pattern (one black module in a white ring in a black ring).
// Shared (std::shared_ptr): the one found becomes the fourth result point.
class TAlignmentPattern : public TResultPoint {
 public:
  TAlignmentPattern(float posX, float posY, float estimatedModuleSize)
      : TResultPoint(posX, posY), FestimatedModuleSize(estimatedModuleSize) {}

  float estimatedModuleSize() const { return FestimatedModuleSize; }

  // True when row i and column j lie within moduleSize of this centre and the sizes agree
  // (their difference is at most 1 pixel or at most this pattern's size).
  bool aboutEquals(float moduleSize, float i, float j) const;
  // A new pattern at the plain mean of this one and the sighting at row i, column j.
  std::shared_ptr<TAlignmentPattern> combineEstimate(float i, float j,
                                                     float newModuleSize) const;

 private:
  float FestimatedModuleSize;
};

using TAlignmentPatternPtr = std::shared_ptr<TAlignmentPattern>;

}  // namespace quillon
