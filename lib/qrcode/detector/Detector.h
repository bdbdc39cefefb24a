#pragma once

#include <memory>

#include "core/BitMatrix.h"
#include "core/DecodeHintType.h"
#include "core/ResultPoint.h"
#include "qrcode/detector/AlignmentPattern.h"
#include "qrcode/detector/DetectorResult.h"
#include "qrcode/detector/FinderPattern.h"
#include "qrcode/detector/FinderPatternInfo.h"
#include "core/PerspectiveTransform.h"

namespace quillon {

// Locates one QR symbol in a black matrix and samples its module grid. One detector serves
// one image; the image must outlive it.
class TDetector {
 public:
  explicit TDetector(const TBitMatrix& image) : FImage(image) {}
  virtual ~TDetector() = default;

  // The grid and the points bottom-left, top-left, top-right (then the alignment pattern when
  // one was found), owned by the caller; null when no symbol was located. hints may be null.
  // A NEED_RESULT_POINT_CALLBACK hint holding a callback hands it to the pattern searches.
  std::unique_ptr<TDetectorResult> detect(const THintDictionary* hints = nullptr);
  // The grid of a result of detect() that used an alignment pattern sampled again from its
  // three finder patterns alone, for when a false alignment match spoiled the first grid;
  // null when the result has no alignment pattern or the grid falls off the image.
  std::unique_ptr<TDetectorResult> resampleWithoutAlignment(const TDetectorResult& detected);
  // The grid that three finder patterns found by another search place, built as detect()
  // builds it; null when it cannot be sampled.
  std::unique_ptr<TDetectorResult> detectAt(const TFinderPatternInfo& info) {
    return buildDetectorResult(info);
  }
  // The grid of a result of detect() or detectAt() sampled again by a nine-point vote per
  // module (see sampleModulesByVote), same points; null when it falls off the image.
  std::unique_ptr<TDetectorResult> resampleByVote(const TDetectorResult& detected);

 protected:
  // Mean module size in pixels along the top and left sides; 0 when it cannot be measured.
  virtual float estimateModuleSize(const TFinderPattern& topLeft, const TFinderPattern& topRight,
                                   const TFinderPattern& bottomLeft);
  virtual std::unique_ptr<TDetectorResult> buildDetectorResult(const TFinderPatternInfo& info);

  float moduleSizeAlong(const TFinderPattern& pattern, const TFinderPattern& otherPattern);
  // Length of the black-white-black run through (fromX, fromY) toward (toX, toY) and away from
  // it, or NaN. REQUIRES: both points inside the image.
  float runLengthBothWays(int fromX, int fromY, int toX, int toY);
  // Distance from (fromX, fromY) to where a Bresenham walk toward (toX, toY) leaves its third
  // run (black, white, black), or NaN when it ends sooner. REQUIRES: both points inside.
  float runLengthAlong(int fromX, int fromY, int toX, int toY);
  // Modules per side from the centre distances, rounded half to even, adjusted to 1 mod 4
  // where it is off by one. REQUIRES: moduleSize >= 1 (the quotients must fit an int).
  static int estimateDimension(const TResultPoint& topLeft, const TResultPoint& topRight,
                               const TResultPoint& bottomLeft, float moduleSize);
  // The dimension that the symbol's own version information gives when it disagrees with the
  // estimate (a module size a few percent off miscounts large symbols), else the estimate.
  // Read with a grid of the estimated dimension anchored at the finder centres: next to the
  // top-right and bottom-left patterns that grid is close enough whatever the error.
  int dimensionFromVersionInformation(const TResultPoint& topLeft, const TResultPoint& topRight,
                                      const TResultPoint& bottomLeft, int dimension);
  // Searches for an alignment pattern within factor module sizes of (ax, ay).
  TAlignmentPatternPtr searchAlignmentNear(int ax, int ay, float moduleSize, int factor);
  // Module space to image space: finder centres 3.5 modules in from the edges, and the
  // alignment pattern (or the fourth corner completed from the other three) bottom right.
  static TPerspectiveTransform makeSamplingTransform(const TResultPoint& topLeft,
                                                     const TResultPoint& topRight,
                                                     const TResultPoint& bottomLeft,
                                                     const TResultPoint* alignmentPattern,
                                                     int dimension);
  static std::unique_ptr<TBitMatrix> sampleSymbol(const TBitMatrix& image,
                                                  const TPerspectiveTransform& transform,
                                                  int dimension);

  const TBitMatrix& image() const { return FImage; }

  TResultPointCallback ResultPointCallback;

 private:
  const TBitMatrix& FImage;
};

}  // namespace quillon
