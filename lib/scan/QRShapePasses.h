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
// In the hybrid matrix of a dim photo's greyscale with its dark tones lifted, read from that
// greyscale: symbols in dim light, often beside a bright lamp or reflection.
void RunQRDarkTonesPass(TScanState& state);

}  // namespace quillon
