#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/BitMatrix.h"
#include "qrcode/detector/FinderShapes.h"
#include "qrcode/detector/PlaneGeometry.h"

namespace quillon {

// Where the modules of one symbol lie in the image, from its three finder shapes: a plane
// map fitted to the patterns' corners and centres, corrected near every alignment pattern
// found so that each module is placed from the part of the symbol it lies in (large
// versions, curved surfaces). A value; the image is only read while it is built and sampled.
class SymbolGrid {
 public:
  // Dimensions to try for the three patterns, likeliest first: what the timing patterns
  // count (row and column agreeing), then the centre distances over the module sizes, then
  // the other counts. Empty when the patterns' corners do not fit the symbol's sides.
  static std::vector<int> CandidateDimensions(const TBitMatrix& image, const FinderShape& topLeft,
                                              const FinderShape& topRight,
                                              const FinderShape& bottomLeft);

  // The grid of a symbol of the given dimension; nothing when no map fits the patterns.
  // REQUIRES: dimension 1 mod 4, 21 .. 177.
  static std::optional<SymbolGrid> Locate(const TBitMatrix& image, const FinderShape& topLeft,
                                          const FinderShape& topRight,
                                          const FinderShape& bottomLeft, int dimension);

  int dimension() const { return dimension_; }
  // The module grid, one sample at each module's centre; null when a sample falls outside
  // the image. local: with the corrections near the alignment patterns, else the plain map.
  std::unique_ptr<TBitMatrix> sample(const TBitMatrix& image, bool local) const;
  // Image position of module-space point p.
  PointF toImage(PointF p, bool local) const;
  // True when the alignment patterns corrected the plain map somewhere.
  bool hasCorrections() const { return controls_.size() > fixedControls_; }

 private:
  SymbolGrid(int dimension, Homography map) : dimension_(dimension), map_(map) {}
  // Finds the alignment patterns of the version, nearest the finder patterns first, each
  // searched around where the map and the corrections found so far put it.
  void findAlignmentPatterns(const TBitMatrix& image);

  int dimension_;
  Homography map_;
  // Module-space points with their offsets from the plain map (image minus map).
  std::vector<PointMatch> controls_;
  size_t fixedControls_ = 0;
};

// The version the symbol's version information gives, read from both copies in a sampled
// grid, as they stand or transposed (a mirrored symbol): its dimension, or 0 when no copy
// reads. Modules next to the top-right and bottom-left patterns are placed well even by a
// grid of the wrong dimension, so this corrects a dimension counted wrong.
int DimensionFromVersionInformation(const TBitMatrix& grid);

}  // namespace quillon
