#pragma once

#include "scan/ScanState.h"

namespace quillon {

// Every PDF417 and MicroPDF417 symbol of the readers' black matrix, for scans that want them
// all (the readers' own turns stop at the first); does nothing in a first-symbol scan.
void RunPDF417AllPass(TScanState& state);

}  // namespace quillon
