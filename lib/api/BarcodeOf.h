#pragma once

#include "core/ReadResult.h"
#include "quillon/Barcode.h"

namespace quillon {

// The public value of a reader's result, copied from what its reader filled in: corners (or
// the scanned line), orientation, identifier, version, level, structured append, flags,
// metadata by name, and the GS1 fields of a GS1 symbol. REQUIRES: result.BarcodeFormat() is a
// symbology.
Barcode BarcodeOf(const TReadResult& result);

}  // namespace quillon
