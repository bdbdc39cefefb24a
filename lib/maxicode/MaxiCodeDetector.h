#pragma once

#include <array>
#include <vector>

#include "core/BitMatrix.h"
#include "core/Bullseye.h"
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

// Reads the MaxiCode symbols of a black matrix around its bullseyes, dark on light or light on
// dark: the rings' outlines give an affine map up to a turn, the orientation modules about
// the bullseye fix the turn, mirroring and scale, and the map is refitted as a homography to
// where the hexagons lie before the 33 x 30 of them are sampled at their centres. all: every
// symbol, else at most the first. Malformed symbols are passed over.
// eyes, when given, are the bullseyes of MaxiCodeBullseyes() in image, found by the caller.
std::vector<MaxiCodeDetected> ReadMaxiCodeSymbols(const TBitMatrix& image, bool all,
                                                  const std::vector<Bullseye>* eyes = nullptr);

}  // namespace quillon
