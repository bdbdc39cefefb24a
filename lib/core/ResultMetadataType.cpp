/*
 * Turns a metadata key into its name by using the key's number as a table index.
 */
#include "core/ResultMetadataType.h"

#include <iterator>

namespace quillon {

std::string_view MetadataName(TResultMetadataType type) {
  // Entries stand in enum order: ORIENTATION is 1 and reads kNames[1], so a new key needs its name
  // at the matching position.
  static constexpr std::string_view kNames[] = {
      "OTHER",
      "ORIENTATION",
      "BYTE_SEGMENTS",
      "ERROR_CORRECTION_LEVEL",
      "ISSUE_NUMBER",
      "SUGGESTED_PRICE",
      "POSSIBLE_COUNTRY",
      "UPC_EAN_EXTENSION",
      "STRUCTURED_APPEND_SEQUENCE",
      "STRUCTURED_APPEND_PARITY",
      "PDF417_EXTRA_METADATA",
      "AZTEC_EXTRA_METADATA",
      "UPC_A_EXPANSION",
  };
  const auto index = static_cast<size_t>(type);
  return index < std::size(kNames) ? kNames[index] : kNames[0];
}

}  // namespace quillon
