#pragma once

#include "scan/ScanState.h"

namespace quillon {

// Further QR passes over other images of the scan's greyscale (see DerivedImages.h), each
// searching its black matrix by every plausible finder triple (see ReadQRByTriples), the
// quartered image also by finder shapes (see ReadQRCodesByShape).

// The readers' own hybrid matrix, every row of small images: small symbols, turned ones
// whose finder patterns cross few rows in proportion, and symbols whose data holds
// finder-like structures that outnumber a corner pattern.
void ScanQRTriples(TScanState& state);
// The hybrid matrix inverted: light-on-dark symbols.
void ScanQRInverted(TScanState& state);
// The greyscale shrunk by 2, then by 4: very large modules, heavy pixel noise and moire.
void ScanQRHalf(TScanState& state);
void ScanQRQuarter(TScanState& state);

}  // namespace quillon
