#pragma once

#include "scan/ScanState.h"

namespace quillon {

// Data Matrix symbols of the readers' own black matrix, every one of them: the readers' path
// stops at the first. Runs only when every symbol is wanted.
void ScanDataMatrixAll(TScanState& state);
// Light-on-dark Data Matrix symbols, in the inverted hybrid matrix.
void ScanDataMatrixInverted(TScanState& state);

}  // namespace quillon
