#pragma once

#include <optional>
#include <string>

#include "core/ResultMetadataType.h"

namespace quillon {

// Converts bytes in the named character set to UTF-8. Names are matched ignoring case, with
// the usual aliases ("ISO-8859-1", "ISO8859_1", "UTF-8", "SJIS", "Shift_JIS", "GB2312",
// "Cp437", "windows-1252", ...). UTF-8, US-ASCII, ISO-8859-x, UTF-16 and Cp437 convert by the
// library's own tables, the others through the C library's iconv; a build without iconv
// (QUILLON_NO_ICONV) hands them to the WebAssembly host's TextDecoder, or knows none of them
// elsewhere. An invalid or truncated sequence becomes U+FFFD and conversion goes on. Empty when
// the name is unknown.
std::optional<std::string> ConvertToUtf8(const TByteArray& bytes, const std::string& charsetName);

// Whether ConvertToUtf8 knows the name.
bool IsKnownCharacterSet(const std::string& charsetName);

}  // namespace quillon
