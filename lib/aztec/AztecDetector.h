#pragma once

#include <array>
#include <vector>

#include "aztec/AztecDecoder.h"
#include "core/BitMatrix.h"
#include "core/Geometry.h"

namespace quillon {

// An Aztec symbol found in an image and read.
struct AztecDetected {
  AztecSymbolContent content;
  // The symbol's corners in the image, top-left, top-right, bottom-right, bottom-left as it
  // reads upright.
  std::array<PointF, 4> corners;
  bool mirrored = false;
};

// Reads the Aztec symbols of a black matrix (dark modules set, or light ones for symbols
// printed light on dark) around its bullseyes: the
// square rings of the bullseye fix a plane map, corrected by the reference grid on large
// symbols; the mode message's ring tells compact or full, orientation and mirroring. all:
// every symbol, else at most the first. Malformed symbols are passed over.
std::vector<AztecDetected> ReadAztecSymbols(const TBitMatrix& image, bool all);

}  // namespace quillon
