#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillon {

// The data of a GS1 DataBar Expanded symbol: the bits of its data characters (12 each, the
// check character left out) turned into the GS1 element string they encode, by the
// encodation method the first bits name (the compressed GTIN, weight and date forms, or the
// general-purpose field of numeric, alphanumeric and ISO/IEC 646 characters). Variable-length
// fields end with the GS1 separator (0x1D). Nullopt when the bits break the encodation.
std::optional<std::string> DecodeExpandedBits(const std::vector<bool>& bits);

// The GTIN-14 of 13 digits: the digits and their GS1 check digit.
std::string WithCheckDigit(const std::string& digits);

}  // namespace quillon
