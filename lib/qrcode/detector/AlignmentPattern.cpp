/*
 * Matches a fresh sighting against a recorded alignment pattern and merges the two by averaging
 * into a new object.
 */
#include "qrcode/detector/AlignmentPattern.h"

#include <cmath>

namespace quillon {

bool TAlignmentPattern::aboutEquals(float moduleSize, float i, float j) const {
  if (std::fabs(i - Fy) > moduleSize || std::fabs(j - Fx) > moduleSize) return false;
  const float moduleSizeDiff = std::fabs(moduleSize - FestimatedModuleSize);
  // The second test widens the limit for large patterns: a recorded size of 4 still agrees with 7.
  return moduleSizeDiff <= 1.0f || moduleSizeDiff <= FestimatedModuleSize;
}

std::shared_ptr<TAlignmentPattern> TAlignmentPattern::combineEstimate(
    float i, float j, float newModuleSize) const {
  return std::make_shared<TAlignmentPattern>((Fx + j) / 2.0f, (Fy + i) / 2.0f,
                                             (FestimatedModuleSize + newModuleSize) / 2.0f);
}

}  // namespace quillon
