#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace quillon {

// Keys of a result's metadata; ordinals are fixed.
enum class TResultMetadataType {
  OTHER = 0,
  ORIENTATION = 1,                 // int, degrees
  BYTE_SEGMENTS = 2,               // TByteSegments
  ERROR_CORRECTION_LEVEL = 3,      // std::string
  ISSUE_NUMBER = 4,                // int
  SUGGESTED_PRICE = 5,             // std::string
  POSSIBLE_COUNTRY = 6,            // std::string
  UPC_EAN_EXTENSION = 7,           // std::string
  STRUCTURED_APPEND_SEQUENCE = 8,  // int
  STRUCTURED_APPEND_PARITY = 9,    // int
  PDF417_EXTRA_METADATA = 10,
  AZTEC_EXTRA_METADATA = 11,
  UPC_A_EXPANSION = 12,            // std::string, the 12 UPC-A digits a UPC-E symbol stands for
};

using TByteArray = std::vector<uint8_t>;
using TByteSegments = std::vector<TByteArray>;

// A metadata value, held by value: an integer, a text or the byte-segment list.
using TMetadataValue = std::variant<int, std::string, TByteSegments>;
using TMetadataDictionary = std::unordered_map<TResultMetadataType, TMetadataValue>;

// The key's member name ("POSSIBLE_COUNTRY"), or "OTHER" for a value that is not a member.
std::string_view MetadataName(TResultMetadataType type);

}  // namespace quillon
