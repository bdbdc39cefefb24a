#pragma once

#include <memory>

#include "core/ResultPoint.h"

namespace quillon {

// The centre of one of a QR symbol's three corner finder patterns, with how many row sightings
// were merged into it. Shared (std::shared_ptr): the chosen three become result points.
class TFinderPattern : public TResultPoint {
 public:
  TFinderPattern(float posX, float posY, float estimatedModuleSize, int count = 1)
      : TResultPoint(posX, posY), Fcount(count), FestimatedModuleSize(estimatedModuleSize) {}

  int count() const { return Fcount; }
  float estimatedModuleSize() const { return FestimatedModuleSize; }

  // True when row i and column j lie within moduleSize of this centre and the sizes agree
  // (their difference is at most 1 pixel or at most this pattern's size).
  bool aboutEquals(float moduleSize, float i, float j) const;
  // A new pattern, the count-weighted mean of this one and the sighting at row i, column j;
  // this pattern is unchanged.
  std::shared_ptr<TFinderPattern> combineEstimate(float i, float j, float newModuleSize) const;

 private:
  int Fcount;
  float FestimatedModuleSize;
};

using TFinderPatternPtr = std::shared_ptr<TFinderPattern>;

}  // namespace quillon
