/*
 * Locates a QR symbol in a black matrix and samples it into a square module grid. The three finder
 * patterns give a module size, that size gives a dimension, and version information read through a
 * provisional transform may correct it; the resulting version tells whether and where to look for
 * an alignment pattern. The final transform then maps modules to pixels for sampling. Two further
 * methods sample an earlier result again, without its alignment pattern or by majority vote, and
 * rely on the order in which buildDetectorResult stores the points.
 */
#include "qrcode/detector/Detector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "core/Helpers.h"
#include "core/MathUtils.h"
#include "qrcode/decoder/InformationModules.h"
#include "qrcode/decoder/Version.h"
#include "qrcode/detector/AlignmentPatternFinder.h"
#include "core/GridSampler.h"
#include "qrcode/detector/FinderPatternFinder.h"

namespace quillon {
namespace {

// Rounds down for negative values too, where a plain cast would go toward zero: -0.5 becomes -1,
// not 0.
int floorToInt(float value) { return static_cast<int>(std::floor(value)); }

// Alignment search windows, in module sizes around the estimate, tried in this order.
constexpr int kAlignmentWindows[] = {4, 8, 16};

// How far the version information may move the estimated dimension: a module size off by
// about 6 percent on the largest symbols.
constexpr int kMaxDimensionCorrection = 12;

}  // namespace

// The callback is kept in a member because searchAlignmentNear hands it on later, after the finder
// pattern search is over. Without the hint it is cleared, so one left from an earlier call is not
// used.
std::unique_ptr<TDetectorResult> TDetector::detect(const THintDictionary* hints) {
  if (!HasHint(hints, TDecodeHintType::NEED_RESULT_POINT_CALLBACK)) {
    ResultPointCallback = nullptr;
  } else if (const auto* callback = hints->Find<TResultPointCallback>(
                 TDecodeHintType::NEED_RESULT_POINT_CALLBACK)) {
    ResultPointCallback = *callback;
  }
  TFinderPatternFinder finder(FImage, ResultPointCallback);
  const std::unique_ptr<TFinderPatternInfo> info = finder.find(hints);
  if (!info) return nullptr;
  return buildDetectorResult(*info);
}

// The steps depend on each other: module size, then dimension, then version, then alignment
// pattern, then transform. Failure to find an alignment pattern is not fatal, but an unusable
// size, an unknown dimension or a failed sampling returns null.
std::unique_ptr<TDetectorResult> TDetector::buildDetectorResult(const TFinderPatternInfo& info) {
  const TFinderPatternPtr& topLeft = info.topLeft();
  const TFinderPatternPtr& topRight = info.topRight();
  const TFinderPatternPtr& bottomLeft = info.bottomLeft();

  const float moduleSize = estimateModuleSize(*topLeft, *topRight, *bottomLeft);
  // Modules smaller than a pixel cannot be sampled reliably; the 0 that estimateModuleSize returns
  // for a failed measurement is rejected here as well.
  if (!(moduleSize >= 1.0f)) return nullptr;
  const int dimension = dimensionFromVersionInformation(
      *topLeft, *topRight, *bottomLeft,
      estimateDimension(*topLeft, *topRight, *bottomLeft, moduleSize));
  const TVersion* version = TVersion::getProvisionalVersionForDimension(dimension);
  if (version == nullptr) return nullptr;

  TAlignmentPatternPtr alignmentPattern;
  if (!version->alignmentPatternCenters().empty()) {
    // The bottom-right alignment pattern sits 3 modules in from the fourth finder position.
    const int span = version->DimensionForVersion() - 7;
    // The fourth corner completes a parallelogram from the three known centres, so perspective
    // distortion is ignored in this first estimate.
    const float brX = topRight->x() - topLeft->x() + bottomLeft->x();
    const float brY = topRight->y() - topLeft->y() + bottomLeft->y();
    // For dimension 25 the span is 18 and pull is 1 - 3/18 = 5/6, which leads from module
    // coordinate 3.5 to 3.5 + 15 = 18.5.
    const float pull = 1.0f - 3.0f / static_cast<float>(span);
    const int ax = floorToInt(topLeft->x() + pull * (brX - topLeft->x()));
    const int ay = floorToInt(topLeft->y() + pull * (brY - topLeft->y()));
    // Small windows go first because they hold fewer false matches and cost less; the first hit
    // ends the search.
    for (int factor : kAlignmentWindows) {
      alignmentPattern = searchAlignmentNear(ax, ay, moduleSize, factor);
      if (alignmentPattern) break;
    }
  }

  const TPerspectiveTransform transform = makeSamplingTransform(
      *topLeft, *topRight, *bottomLeft, alignmentPattern.get(), dimension);
  std::unique_ptr<TBitMatrix> bits = sampleSymbol(FImage, transform, dimension);
  if (!bits && alignmentPattern) {
    // A false alignment match can pull the grid off the image; the finder patterns alone
    // still place it.
    alignmentPattern.reset();
    bits = sampleSymbol(
        FImage, makeSamplingTransform(*topLeft, *topRight, *bottomLeft, nullptr, dimension),
        dimension);
  }
  if (!bits) return nullptr;

  // The resample methods read these by index: 0 is bottom left, 1 top left, 2 top right, and an
  // optional 3 the alignment pattern.
  TResultPoints points{bottomLeft, topLeft, topRight};
  if (alignmentPattern) points.push_back(std::move(alignmentPattern));
  return std::make_unique<TDetectorResult>(std::move(bits), std::move(points));
}

std::unique_ptr<TDetectorResult> TDetector::resampleWithoutAlignment(
    const TDetectorResult& detected) {
  const TResultPoints& points = detected.points();
  // With three points the grid was already sampled from the finder patterns alone, so a repeat
  // would give the same bits.
  if (points.size() != 4) return nullptr;
  const int dimension = detected.bits().width();
  const TPerspectiveTransform transform =
      makeSamplingTransform(*points[1], *points[2], *points[0], nullptr, dimension);
  std::unique_ptr<TBitMatrix> bits = sampleSymbol(FImage, transform, dimension);
  if (!bits) return nullptr;
  return std::make_unique<TDetectorResult>(
      std::move(bits), TResultPoints{points[0], points[1], points[2]});
}

std::unique_ptr<TDetectorResult> TDetector::resampleByVote(const TDetectorResult& detected) {
  const TResultPoints& points = detected.points();
  if (points.size() < 3) return nullptr;
  // The dimension comes from the earlier grid, so neither it nor the version information is
  // estimated again.
  const int dimension = detected.bits().width();
  const TPerspectiveTransform transform = makeSamplingTransform(
      *points[1], *points[2], *points[0], points.size() > 3 ? points[3].get() : nullptr,
      dimension);
  std::unique_ptr<TBitMatrix> bits = sampleModulesByVote(FImage, dimension, dimension, transform);
  if (!bits) return nullptr;
  return std::make_unique<TDetectorResult>(std::move(bits), points);
}

// Averages the sizes measured along the top and left sides. If either side yields NaN the mean is
// NaN too, and 0 is returned instead.
float TDetector::estimateModuleSize(const TFinderPattern& topLeft, const TFinderPattern& topRight,
                                    const TFinderPattern& bottomLeft) {
  const float size =
      (moduleSizeAlong(topLeft, topRight) + moduleSizeAlong(topLeft, bottomLeft)) / 2.0f;
  return std::isnan(size) ? 0.0f : size;
}

float TDetector::moduleSizeAlong(const TFinderPattern& pattern,
                                 const TFinderPattern& otherPattern) {
  const int px = floorToInt(pattern.x()), py = floorToInt(pattern.y());
  const int ox = floorToInt(otherPattern.x()), oy = floorToInt(otherPattern.y());
  const float est1 = runLengthBothWays(px, py, ox, oy);
  const float est2 = runLengthBothWays(ox, oy, px, py);
  // A both-ways run crosses a whole finder pattern, 7 modules wide, so one usable run is divided
  // by 7 and the sum of two by 14: 28 and 28 pixels give 56 / 14 = 4. When both are NaN, the
  // result is NaN as well.
  if (std::isnan(est1)) return est2 / 7.0f;
  if (std::isnan(est2)) return est1 / 7.0f;
  return (est1 + est2) / 14.0f;
}

// Measures from the centre outward to the far edge of the black ring, about 3.5 modules, once
// toward the other pattern and once away from it. NaN from either walk carries through the sum.
float TDetector::runLengthBothWays(int fromX, int fromY, int toX, int toY) {
  const int width = FImage.width();
  const int height = FImage.height();
  const float result = runLengthAlong(fromX, fromY, toX, toY);

  // The end reflected through the start and pulled back along the same line to the image
  // border where it falls outside: the fraction of the way that stays inside.
  const auto inside = [](int from, int& end, int size) {
    // With from = 10 and end = -10, the fraction is 10 / 20 = 0.5 and end becomes 0.
    if (end < 0) {
      const float scale = static_cast<float>(from) / static_cast<float>(from - end);
      end = 0;
      return scale;
    }
    // With size 100, from = 90 and end = 110, the fraction is 9 / 20 = 0.45 and end becomes 99.
    if (end >= size) {
      const float scale = static_cast<float>(size - 1 - from) / static_cast<float>(end - from);
      end = size - 1;
      return scale;
    }
    return 1.0f;
  };
  int endX = fromX - (toX - fromX);
  float scale = inside(fromX, endX, width);
  // Shortening y by the fraction kept of x preserves the line's direction. Should y then leave the
  // image as well, x is shortened once more below, so both coordinates end inside.
  int endY = floorToInt(static_cast<float>(fromY) - static_cast<float>(toY - fromY) * scale);
  scale = inside(fromY, endY, height);
  endX = floorToInt(static_cast<float>(fromX) + static_cast<float>(endX - fromX) * scale);

  // The start pixel is counted by both walks.
  return result + runLengthAlong(fromX, fromY, endX, endY) - 1.0f;
}

// Walks a Bresenham line from the centre of a finder pattern through black, white and black, and
// returns the distance to the first white pixel after that. Both end points must lie inside the
// image, since the pixels are read without a range check.
float TDetector::runLengthAlong(int fromX, int fromY, int toX, int toY) {
  const bool steep = std::abs(toY - fromY) > std::abs(toX - fromX);
  // Swapping the axes of a steep line makes x the longer one, so stepping x by one pixel leaves no
  // gaps; GetBit swaps them back.
  if (steep) {
    std::swap(fromX, fromY);
    std::swap(toX, toY);
  }
  const int dx = std::abs(toX - fromX);
  const int dy = std::abs(toY - fromY);
  // Starting at about minus half of dx places the steps in y evenly around the ideal line.
  int error = static_cast<int>(signedShiftRight(1, -dx));
  const int xstep = fromX < toX ? 1 : -1;
  const int ystep = fromY < toY ? 1 : -1;

  // State 0 walks black looking for white, 1 white looking for black, 2 black looking for
  // white.
  int state = 0;
  // One past the end, so that the end pixel itself is examined.
  const int stopX = toX + xstep;
  for (int x = fromX, y = fromY; x != stopX; x += xstep) {
    const bool black = steep ? FImage.GetBit(y, x) : FImage.GetBit(x, y);
    // True when the pixel has the colour the state is waiting for: white in states 0 and 2, black
    // in state 1.
    if ((state == 1) == black) {
      if (state == 2) return static_cast<float>(pointDistance(x, y, fromX, fromY));
      ++state;
    }
    error += dy;
    if (error > 0) {
      if (y == toY) break;
      y += ystep;
      error -= dx;
    }
  }
  // Ending inside the last black run: the pixel past the end counts as white.
  if (state == 2) return static_cast<float>(pointDistance(toX + xstep, toY, fromX, fromY));
  // The line ended before a second black run was entered, so there is no ring edge to measure.
  return std::numeric_limits<float>::quiet_NaN();
}

int TDetector::estimateDimension(const TResultPoint& topLeft, const TResultPoint& topRight,
                                 const TResultPoint& bottomLeft, float moduleSize) {
  // nearbyint rounds half to even in the default rounding mode.
  const int across =
      static_cast<int>(std::nearbyint(TResultPoint::Distance(topLeft, topRight) / moduleSize));
  const int down =
      static_cast<int>(std::nearbyint(TResultPoint::Distance(topLeft, bottomLeft) / moduleSize));
  // Finder centres lie 3.5 modules in from the edges, hence dimension - 7 apart: distances of 72
  // and 76 pixels at module size 4 give 18 and 19, whose halved sum 18 plus 7 is 25.
  int dimension = static_cast<int>(signedShiftRight(1, int64_t{across} + down)) + 7;
  // Valid dimensions are 17 + 4 * version and so leave remainder 1 modulo 4: 24 and 26 both become
  // 25. A remainder of 3 is equally far from two valid sizes and stays; unless version information
  // replaces it, no version matches later.
  switch (dimension & 3) {
    case 0:
      ++dimension;
      break;
    case 2:
      --dimension;
      break;
    default:
      break;
  }
  return dimension;
}

// Reads the version modules through a transform built from the estimated dimension. No alignment
// pattern can help here, since the search for one needs the version first. When no version is
// read, the estimate stands.
int TDetector::dimensionFromVersionInformation(const TResultPoint& topLeft,
                                               const TResultPoint& topRight,
                                               const TResultPoint& bottomLeft, int dimension) {
  const TPerspectiveTransform transform =
      makeSamplingTransform(topLeft, topRight, bottomLeft, nullptr, dimension);
  const TVersion* version =
      ReadVersionInformation(dimension, kMaxDimensionCorrection, [&](int x, int y) {
        // Adding 0.5 aims at the centre of the module rather than its corner.
        return pixelAt(FImage, transform.map({x + 0.5, y + 0.5}));
      });
  return version != nullptr ? version->DimensionForVersion() : dimension;
}

TAlignmentPatternPtr TDetector::searchAlignmentNear(int ax, int ay, float moduleSize,
                                                    int factor) {
  // At factor 4 and module size 4 the reach is 16 pixels, so ax = 100 gives columns from 84 up to,
  // but not including, 116.
  const int reach = floorToInt(static_cast<float>(factor) * moduleSize);
  const int left = std::max(0, ax - reach);
  const int right = std::min(FImage.width() - 1, ax + reach);
  // A window narrower than three modules cannot hold the white, black, white triple the finder
  // looks for.
  if (static_cast<float>(right - left) < 3.0f * moduleSize) return nullptr;
  const int top = std::max(0, ay - reach);
  const int bottom = std::min(FImage.height() - 1, ay + reach);
  // An estimate far above or below the image makes the height zero or negative; find() then scans
  // no row and returns null.
  TAlignmentPatternFinder finder(FImage, left, top, right - left, bottom - top, moduleSize,
                                 ResultPointCallback);
  return finder.find();
}

// Pairs four module positions with their image positions, both in the order top left, top right,
// bottom right, bottom left. The third pair is the alignment pattern when there is one, otherwise
// the corner that completes the parallelogram.
TPerspectiveTransform TDetector::makeSamplingTransform(const TResultPoint& topLeft,
                                                       const TResultPoint& topRight,
                                                       const TResultPoint& bottomLeft,
                                                       const TResultPoint* alignmentPattern,
                                                       int dimension) {
  // Finder centres sit 3.5 modules from the edges: for dimension 25 the far ones are at 21.5, and
  // the alignment centre, 3 modules further in, at 18.5.
  const float edge = static_cast<float>(dimension) - 3.5f;
  float brX, brY, source;
  if (alignmentPattern != nullptr) {
    brX = alignmentPattern->x();
    brY = alignmentPattern->y();
    source = edge - 3.0f;
  } else {
    brX = topRight.x() - topLeft.x() + bottomLeft.x();
    brY = topRight.y() - topLeft.y() + bottomLeft.y();
    source = edge;
  }
  return TPerspectiveTransform::quadrilateralToQuadrilateral(
      3.5f, 3.5f, edge, 3.5f, source, source, 3.5f, edge, topLeft.x(), topLeft.y(),
      topRight.x(), topRight.y(), brX, brY, bottomLeft.x(), bottomLeft.y());
}

std::unique_ptr<TBitMatrix> TDetector::sampleSymbol(const TBitMatrix& image,
                                                    const TPerspectiveTransform& transform,
                                                    int dimension) {
  return sampleModules(image, dimension, dimension, transform);
}

}  // namespace quillon
