#pragma once

#include <optional>

#include "core/DecodeHintType.h"
#include "quillon/BarcodeFormat.h"
#include "quillon/ReaderOptions.h"

namespace quillon {

// The hints under which a TScanManager reads what options ask for.
THintDictionary ScanHints(const ReaderOptions& options);

// The public format of a reader's result, or none for a value the API does not name.
std::optional<BarcodeFormat> PublicFormat(TBarcodeFormat format);

// True when a result of format is one options ask for. The readers fall back to every
// reader when none of the requested formats has one, so results are checked again.
bool Wanted(const ReaderOptions& options, TBarcodeFormat format);

}  // namespace quillon
