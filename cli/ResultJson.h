#pragma once

#include <string>
#include <string_view>

#include "core/ReadResult.h"

namespace quillon::cli {

// text as a JSON string literal; bytes that are not valid UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

// One line of JSON for a scanned file: file, found, and for a result its text, format,
// points, metadata and raw bytes (hex); decodeMs is the scan time without file loading.
std::string ResultJson(const std::string& file, const TReadResult* result, double decodeMs);

}  // namespace quillon::cli
