#pragma once

#include <array>
#include <vector>

#include "core/BitMatrix.h"
#include "core/ResultPoint.h"
#include "qrcode/detector/AlignmentPattern.h"

namespace quillon {

// Searches a window of a black matrix for an alignment pattern of a known module size, rows
// from the window's middle outward. One finder serves one find() call; the image must
// outlive it.
class TAlignmentPatternFinder {
 public:
  // The window is columns startX .. startX + width - 1 and rows startY .. startY + height - 1.
  // REQUIRES: the window lies inside the image (it may be empty). resultPointCallback, when
  // not empty, is told of each first sighting.
  TAlignmentPatternFinder(const TBitMatrix& image, int startX, int startY, int width,
                          int height, float moduleSize, TResultPointCallback resultPointCallback);

  // The first pattern seen twice (the mean of the two sightings), else the first seen once,
  // else null.
  TAlignmentPatternPtr find();

 protected:
  // Sentinel of a failed confirmation walk.
  static constexpr float kFailed = -1.0f;

  // True when each of the white, black, white runs is within half a module of moduleSize.
  bool hasAlignmentProportions(const std::array<int, 3>& runs) const;
  static float runCenter(const std::array<int, 3>& runs, int end);
  // The row of the n-th pass: the middle row, then one above, one below, two above, ...
  static int scanRow(int midRow, int n) {
    const int offset = (n + 1) / 2;
    return (n & 1) == 0 ? midRow + offset : midRow - offset;
  }
  float verifyVertical(int row, int cx, int maxRun, int rowTotal);
  // Confirms the sighting ending before column j of row i; returns a pattern seen twice, or
  // null after recording a first sighting.
  TAlignmentPatternPtr registerCandidate(const std::array<int, 3>& runs, int i, int j);

 private:
  std::array<int, 3> crossCheckStateCount{};
  int height;
  const TBitMatrix& image;
  float moduleSize;
  int width;
  int startX;
  int startY;
  std::vector<TAlignmentPatternPtr> possibleCenters;
  TResultPointCallback resultPointCallback;
};

}  // namespace quillon
