#pragma once

#include <array>
#include <vector>

#include "aztec/AztecDecoder.h"
#include "core/BitMatrix.h"
#include "core/Bullseye.h"
#include "core/Geometry.h"
#include "core/LuminanceSource.h"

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
// printed light on dark) around its bullseyes: the square rings of the bullseye fix a plane
// map, corrected by the reference grid on large symbols or the outer edges, else refitted
// region by region; the mode message's ring tells compact or full, orientation and
// mirroring. all: every symbol, else at most the first. grey, when given and of the matrix's
// size, is the image the matrix was made from: a symbol the matrix spoils is read from it
// again. Malformed symbols are passed over.
// eyes, when given, are the bullseyes of AztecBullseyes() in image, found by the caller.
std::vector<AztecDetected> ReadAztecSymbols(const TBitMatrix& image, bool all,
                                            const TLuminanceSource* grey = nullptr,
                                            const std::vector<Bullseye>* eyes = nullptr);

}  // namespace quillon
