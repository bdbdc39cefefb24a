#pragma once

#include <array>
#include <vector>

#include "core/BitMatrix.h"
#include "core/Geometry.h"
#include "maxicode/MaxiCodeDecoder.h"

namespace quillon {

// A MaxiCode symbol found in an image and read.
struct MaxiCodeDetected {
  MaxiCodeContent content;
  // The corners of the module grid in the image, top-left, top-right, bottom-right,
  // bottom-left as the symbol reads upright.
  std::array<PointF, 4> corners;
};

// Reads the MaxiCode symbols of a black matrix around its bullseyes: the rings' outlines fix
// the plane map up to a turn (an affine one: the symbol's small size keeps perspective
// within a module), the orientation modules about the bullseye fix the turn and mirroring,
// and the 33 x 30 hexagons are sampled at their centres. all: every symbol, else at most the
// first. Malformed symbols are passed over.
std::vector<MaxiCodeDetected> ReadMaxiCodeSymbols(const TBitMatrix& image, bool all);

}  // namespace quillon
