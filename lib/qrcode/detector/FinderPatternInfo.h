#pragma once

#include "qrcode/detector/FinderPattern.h"

namespace quillon {

// The three finder patterns of one symbol, named by their corner of the upright symbol.
class TFinderPatternInfo {
 public:
  // patternCenters in the order bottom-left, top-left, top-right.
  explicit TFinderPatternInfo(const TFinderPatternPtr (&patternCenters)[3])
      : FbottomLeft(patternCenters[0]),
        FtopLeft(patternCenters[1]),
        FtopRight(patternCenters[2]) {}

  const TFinderPatternPtr& bottomLeft() const { return FbottomLeft; }
  const TFinderPatternPtr& topLeft() const { return FtopLeft; }
  const TFinderPatternPtr& topRight() const { return FtopRight; }

 private:
  TFinderPatternPtr FbottomLeft;
  TFinderPatternPtr FtopLeft;
  TFinderPatternPtr FtopRight;
};

}  // namespace quillon
