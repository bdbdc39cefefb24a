#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/ReadResult.h"
#include "quillon/ReaderOptions.h"

namespace quillon::cli {

// text as a JSON string literal; bytes that are not valid UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

// One line of JSON for a scanned file: file, found, the first result's text, format, points,
// metadata and raw bytes (hex), every result in "results" (each also with its position and
// symbology_identifier), and decode_ms, the scan time without file loading. options are
// those the results were read with.
std::string ResultJson(const std::string& file, std::span<const TReadResult* const> results,
                       double decodeMs, const ReaderOptions& options = {});
// The same for at most one result (null: none).
std::string ResultJson(const std::string& file, const TReadResult* result, double decodeMs);

// One line of JSON for a file that could not be scanned: file and error, the reason.
std::string ErrorJson(const std::string& file, const std::string& reason);

}  // namespace quillon::cli
