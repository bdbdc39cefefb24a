/*
 * Scans rows of a window for a white, black, white run triple that fits the expected module size,
 * then walks the column through the black run to confirm it. A confirmed centre that agrees with a
 * recorded one ends the search with their mean; otherwise it is recorded and scanning goes on. The
 * recorded centres persist from row to row, which is how a second sighting finds the first.
 */
#include "qrcode/detector/AlignmentPatternFinder.h"

#include <cmath>
#include <cstdlib>

namespace quillon {
namespace {

bool failed(float coordinate) { return coordinate == -1.0f || std::isnan(coordinate); }

}  // namespace

TAlignmentPatternFinder::TAlignmentPatternFinder(const TBitMatrix& image, int startX,
                                                 int startY, int width, int height,
                                                 float moduleSize,
                                                 TResultPointCallback resultPointCallback)
    : height(height),
      image(image),
      moduleSize(moduleSize),
      width(width),
      startX(startX),
      startY(startY),
      resultPointCallback(std::move(resultPointCallback)) {
  possibleCenters.reserve(5);
}

bool TAlignmentPatternFinder::hasAlignmentProportions(const std::array<int, 3>& runs) const {
  const float tolerance = moduleSize / 2.0f;
  // The comparison is strict: at module size 4, runs of 3 to 5 pixels pass while 2 and 6 fail.
  for (int count : runs)
    if (!(std::fabs(moduleSize - static_cast<float>(count)) < tolerance)) return false;
  return true;
}

float TAlignmentPatternFinder::runCenter(const std::array<int, 3>& runs, int end) {
  // Steps back from the end over the last white run and half the black one: runs 4, 4, 4 ending at
  // 20 give 20 - 4 - 2 = 14.
  return static_cast<float>(end - runs[2]) - runs[1] / 2.0f;
}

float TAlignmentPatternFinder::verifyVertical(int row, int cx, int maxRun, int rowTotal) {
  std::array<int, 3>& c = crossCheckStateCount;
  c.fill(0);
  const int imageHeight = image.height();
  int i = row;
  while (i >= 0 && image.GetBit(cx, i) && c[1] <= maxRun) {
    ++c[1];
    --i;
  }
  // A black run that reaches the border has no white beyond it and fails; the white runs
  // themselves may touch the border.
  if (i < 0 || c[1] > maxRun) return kFailed;
  while (i >= 0 && !image.GetBit(cx, i) && c[0] <= maxRun) {
    ++c[0];
    --i;
  }
  if (c[0] > maxRun) return kFailed;

  i = row + 1;
  while (i < imageHeight && image.GetBit(cx, i) && c[1] <= maxRun) {
    ++c[1];
    ++i;
  }
  if (i == imageHeight || c[1] > maxRun) return kFailed;
  while (i < imageHeight && !image.GetBit(cx, i) && c[2] <= maxRun) {
    ++c[2];
    ++i;
  }
  if (c[2] > maxRun) return kFailed;

  const int total = c[0] + c[1] + c[2];
  // The column total must stay within 40 percent of the row's: for 15, a difference of 5 passes
  // and 6 fails.
  if (5 * std::abs(total - rowTotal) >= 2 * rowTotal) return kFailed;
  return hasAlignmentProportions(c) ? runCenter(c, i) : kFailed;
}

TAlignmentPatternPtr TAlignmentPatternFinder::registerCandidate(const std::array<int, 3>& runs,
                                                                int i, int j) {
  const int total = runs[0] + runs[1] + runs[2];
  const float cx = runCenter(runs, j);
  if (failed(cx)) return nullptr;
  const float cy = verifyVertical(i, static_cast<int>(std::floor(cx)), 2 * runs[1], total);
  if (failed(cy)) return nullptr;
  const float estimatedModuleSize = static_cast<float>(total) / 3.0f;
  for (const TAlignmentPatternPtr& center : possibleCenters)
    if (center->aboutEquals(estimatedModuleSize, cy, cx))
      return center->combineEstimate(cy, cx, estimatedModuleSize);
  possibleCenters.push_back(std::make_shared<TAlignmentPattern>(cx, cy, estimatedModuleSize));
  if (resultPointCallback) resultPointCallback(*possibleCenters.back());
  return nullptr;
}

TAlignmentPatternPtr TAlignmentPatternFinder::find() {
  const int endX = startX + width;
  const int midRow = startY + (height >> 1);
  std::array<int, 3> runs;
  for (int n = 0; n < height; ++n) {
    const int i = scanRow(midRow, n);
    runs.fill(0);
    int j = startX;
    while (j < endX && !image.GetBit(j, i)) ++j;
    int state = 0;
    for (; j < endX; ++j) {
      if (!image.GetBit(j, i)) {
        if (state == 1) state = 2;
        ++runs[state];
      } else if (state == 2) {
        if (hasAlignmentProportions(runs)) {
          if (TAlignmentPatternPtr confirmed = registerCandidate(runs, i, j)) return confirmed;
        }
        // The closing white run may open the next triple, so 4, 4, 5 becomes 5, 1, 0 with this
        // black pixel counted.
        runs[0] = runs[2];
        runs[1] = 1;
        runs[2] = 0;
        state = 1;
      } else {
        state = 1;
        ++runs[1];
      }
    }
    // A white run cut off by the window's edge has no black pixel to close it, so that triple is
    // tested here.
    if (hasAlignmentProportions(runs)) {
      if (TAlignmentPatternPtr confirmed = registerCandidate(runs, i, endX)) return confirmed;
    }
  }
  return possibleCenters.empty() ? nullptr : possibleCenters.front();
}

}  // namespace quillon
