#pragma once

#include "core/ReadResult.h"
#include "quillon/Barcode.h"
#include "quillon/ReaderOptions.h"

namespace quillon {

// The public value of a reader's result: its corners or scanned line, orientation, AIM
// identifier and named metadata. options are those the result was read with (they decide
// Code 39's identifier). REQUIRES: result.BarcodeFormat() is a symbology.
Barcode BarcodeOf(const TReadResult& result, const ReaderOptions& options);

}  // namespace quillon
