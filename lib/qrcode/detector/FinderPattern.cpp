/*
 * Tests a new sighting against a centre and folds it into a running mean; aboutEquals must come
 * first, since combineEstimate merges whatever it is given.
 */
#include "qrcode/detector/FinderPattern.h"

#include <cmath>

namespace quillon {

bool TFinderPattern::aboutEquals(float moduleSize, float i, float j) const {
  if (std::fabs(i - Fy) > moduleSize || std::fabs(j - Fx) > moduleSize) return false;
  const float moduleSizeDiff = std::fabs(moduleSize - FestimatedModuleSize);
  // A pattern of size 4 accepts sizes up to 8; the 1-pixel allowance matters only below size 1.
  return moduleSizeDiff <= 1.0f || moduleSizeDiff <= FestimatedModuleSize;
}

std::shared_ptr<TFinderPattern> TFinderPattern::combineEstimate(float i, float j,
                                                                float newModuleSize) const {
  const int combinedCount = Fcount + 1;
  // Two sightings at x 10 and one at 13 give 11.
  const float combinedX = (Fcount * Fx + j) / combinedCount;
  const float combinedY = (Fcount * Fy + i) / combinedCount;
  const float combinedModuleSize =
      (Fcount * FestimatedModuleSize + newModuleSize) / combinedCount;
  return std::make_shared<TFinderPattern>(combinedX, combinedY, combinedModuleSize,
                                          combinedCount);
}

}  // namespace quillon
