#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/BitMatrix.h"
#include "qrcode/detector/FinderShapes.h"
#include "core/PerspectiveTransform.h"

namespace quillon {

// Where the modules of one symbol lie in the image, from its three finder shapes: a plane
// map fitted to the patterns' corners and centres; then, so that each module is placed from
// the part of the symbol it lies in (large versions, curved surfaces), the module columns
// and rows moved to where the timing patterns show them and offsets near every alignment
// pattern found. A value; the image is only read while it is built and sampled.
class SymbolGrid {
 public:
  // Dimensions to try for the three patterns, likeliest first: what the timing patterns
  // count (row and column agreeing), then the centre distances over the module sizes, then
  // the other counts. Empty when the patterns' corners do not fit the symbol's sides.
  static std::vector<int> CandidateDimensions(const TBitMatrix& image, const FinderShape& topLeft,
                                              const FinderShape& topRight,
                                              const FinderShape& bottomLeft);

  // The grid of a symbol of the given dimension; nothing when no map fits the patterns or
  // neither copy of the format information reads through it, or when the map reads less
  // than minTimingMatch of either timing pattern's modules right (a pattern's place
  // guessed: one format copy reads beside the other two whatever the guess).
  // REQUIRES: dimension 1 mod 4, 21 .. 177.
  static std::optional<SymbolGrid> Locate(const TBitMatrix& image, const FinderShape& topLeft,
                                          const FinderShape& topRight,
                                          const FinderShape& bottomLeft, int dimension,
                                          double minTimingMatch = 0);

  // How modules are placed: by the plain map; with offsets near the alignment patterns
  // found; with the columns and rows moved as the timing patterns show, then offsets near
  // the alignment patterns.
  enum class Placement { Plain, Aligned, Timed };

  int dimension() const { return dimension_; }
  // True when the placement differs from the plain map (always for Plain).
  bool offers(Placement placement) const;
  // The module grid, one sample at each module's centre; null when a sample falls outside
  // the image.
  std::unique_ptr<TBitMatrix> sample(const TBitMatrix& image, Placement placement) const;
  // The module grid from a greyscale of the same image (width x height bytes, row-major):
  // each module's grey at its centre, interpolated, against the mean of the modules within
  // three of it, so blur and uneven light that spoil a black matrix of small modules
  // matter less. Null when a sample falls outside.
  std::unique_ptr<TBitMatrix> sampleGrey(const uint8_t* grey, int width, int height,
                                         Placement placement) const;
  // How far the module centres follow the greyscale's edges: rounds of FollowModuleEdges,
  // each module moved by the borders within reach modules of it.
  struct Following {
    int rounds;
    int reach;
  };
  // Image positions of every module's centre, row by row, moved to where the greyscale's
  // edges show them: curved and crumpled symbols, grids that drift with blur. Nothing when a
  // centre leaves the image.
  std::optional<std::vector<PointF>> centresFollowingEdges(const uint8_t* grey, int width,
                                                           int height, Placement placement,
                                                           Following following) const;
  // Image position of module-space point p.
  PointF toImage(PointF p, Placement placement) const;
  // Image positions of every module's centre, row by row.
  std::vector<PointF> modulePositions(Placement placement) const;

 private:
  SymbolGrid(int dimension, TPerspectiveTransform map) : dimension_(dimension), map_(map) {}
  // Finds the alignment patterns of the version, nearest the finder patterns first, each
  // searched around where the map and the corrections found so far put it.
  void findAlignmentPatterns(const TBitMatrix& image);
  // The module-space point the plain map must be given for p: columns and rows moved as the
  // timing patterns show.
  PointF warped(PointF p) const;

  int dimension_;
  TPerspectiveTransform map_;
  // The mean offset from the map of the controls nearest p.
  PointF offsetAt(PointF p, const std::vector<PointF>& offsets) const;
  void addControl(PointMatch control);

  // Points of known position: the finder patterns' corners and centres, then the alignment
  // patterns found; with their offsets from the plain map and from the timed one.
  std::vector<PointMatch> controls_;
  std::vector<PointF> plainOffsets_;
  std::vector<PointF> timedOffsets_;
  size_t fixedControls_ = 0;
  // Where module columns (rows) lie for the plain map, as (module coordinate, coordinate to
  // map) pairs in increasing order; empty when the timing pattern did not count right.
  std::vector<std::pair<double, double>> columns_;
  std::vector<std::pair<double, double>> rows_;
};

// The version the symbol's version information gives, read from both copies in a sampled
// grid, as they stand or transposed (a mirrored symbol): its dimension, or 0 when no copy
// reads. Modules next to the top-right and bottom-left patterns are placed well even by a
// grid of the wrong dimension, so this corrects a dimension counted wrong.
int DimensionFromVersionInformation(const TBitMatrix& grid);

}  // namespace quillon
