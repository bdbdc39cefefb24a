#pragma once

#include <memory>
#include <span>

#include "core/BitMatrix.h"
#include "qrcode/detector/PerspectiveTransform.h"

namespace quillon {

// Reads a dimensionX x dimensionY module grid from image, one pixel at the centre of each
// module as mapped by transform (module space to image space). Returns the grid, owned by the
// caller, or null when a dimension is not positive or a sample point falls outside the image
// (end points up to one pixel outside are pulled onto the border first).
std::unique_ptr<TBitMatrix> sampleModules(const TBitMatrix& image, int dimensionX,
                                          int dimensionY, const TPerspectiveTransform& transform);

// The same grid from nine points per module, a 3 x 3 lattice a third of a module apart about
// its centre, each module dark when at least five are: a second reading that a speck, a thin
// line or an edge landing on the centre point does not decide. Points off the image count as
// light; null when a dimension is not positive or a module centre falls outside the image.
std::unique_ptr<TBitMatrix> sampleModulesByVote(const TBitMatrix& image, int dimensionX,
                                                int dimensionY,
                                                const TPerspectiveTransform& transform);

// Checks the pairs (x, y) of one row of sample points from both ends inward, moving points
// that lie up to one pixel outside the image onto its border, and stopping at the first point
// from each end that needed no move. False when a checked point lies further outside (or is
// not a number). REQUIRES: an even number of values.
bool clampEdgePoints(const TBitMatrix& image, std::span<float> points);

}  // namespace quillon
