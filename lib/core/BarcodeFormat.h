#pragma once

#include <vector>

#include "quillon/BarcodeFormat.h"

namespace quillon {

// The readers know the public format enumeration by their own name; its values are compared
// for equality only (list membership), and ALL_1D is a list member of its own.
using TBarcodeFormat = BarcodeFormat;
using TBarcodeFormatList = std::vector<TBarcodeFormat>;

bool Contains(const TBarcodeFormatList& list, TBarcodeFormat format);

}  // namespace quillon
