#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quillon/Barcode.h"
#include "quillon/Export.h"

namespace quillon {

// The message of a structured append sequence (a Macro PDF417 file, a QR sequence) from its
// symbols, read from one image or several, in any order: the texts of indexes 0 .. count-1
// joined, the sequence being the one of the first symbol (its format and id). The same
// symbol read twice is fine. Empty when a symbol of the sequence is missing, the count is
// unknown or contradictory, or a symbol of another sequence is among them.
QUILLON_EXPORT std::optional<std::string> JoinStructuredAppend(const std::vector<Barcode>& symbols);

}  // namespace quillon
