#pragma once

#include "scan/ScanState.h"

namespace quillon {

// QR symbols found by the shapes of their finder patterns in the readers' own black matrix:
// turned, slanted and many to an image. Rejects an image without three finder shapes after
// one labelling of the matrix.
void RunQRShapePass(TScanState& state);

}  // namespace quillon
