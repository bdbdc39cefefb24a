#pragma once

#include "scan/ScanState.h"

namespace quillon {

// Further passes of the bullseye symbologies over the scan's hybrid matrix.

// Every Aztec symbol, when every symbol is wanted (the reader's own path stops at the first).
void ScanAztecAll(TScanState& state);
// Every MaxiCode symbol, when every symbol is wanted.
void ScanMaxiCodeAll(TScanState& state);

}  // namespace quillon
