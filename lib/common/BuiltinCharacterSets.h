#pragma once

#include <optional>
#include <string>

#include "core/ResultMetadataType.h"

namespace quillon {

// Converts bytes to UTF-8 by the library's own tables for the character sets symbols mostly
// carry: UTF-8, US-ASCII, ISO-8859-1 to -16, UTF-16 (BE, LE, or by its byte-order mark, big
// endian without one) and Cp437. A byte or sequence the set does not assign becomes U+FFFD.
// Empty when the name is none of these sets.
std::optional<std::string> ConvertBuiltIn(const TByteArray& bytes, const std::string& charsetName);

// The well-formed UTF-8 of text: each byte that starts no well-formed sequence becomes U+FFFD.
std::string WellFormedUtf8(std::string text);

}  // namespace quillon
