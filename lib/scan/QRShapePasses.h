#pragma once

#include "scan/ScanState.h"

namespace quillon {

// QR symbols found by the shapes of their finder patterns (ReadQRCodesByShape): turned,
// slanted and many to an image. Each pass rejects a matrix without three finder shapes after
// one labelling of it.

// In the readers' own black matrix.
void RunQRShapePass(TScanState& state);
// In the hybrid matrix of the greyscale halved: large modules, blur and moire.
void RunQRShapeHalfPass(TScanState& state);

}  // namespace quillon
