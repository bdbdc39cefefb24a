#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/ReadResult.h"

namespace quillon::cli {

// text as a JSON string literal; bytes that are not valid UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

// One line of JSON for a scanned file: file, found, the first result's text, format, points,
// metadata and raw bytes (hex), every result in "results", and decode_ms, the scan time
// without file loading.
std::string ResultJson(const std::string& file, std::span<const TReadResult* const> results,
                       double decodeMs);
// The same for at most one result (null: none).
std::string ResultJson(const std::string& file, const TReadResult* result, double decodeMs);

}  // namespace quillon::cli
