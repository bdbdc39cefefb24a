#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quillon/Barcode.h"

namespace quillon::cli {

// text as a JSON string literal; bytes that are not valid UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

// One line of JSON for a scanned file: file, found, the first symbol's fields, every symbol in
// "results" with the fields of quillon::Barcode under their snake_case names (bytes in hex,
// points as [x, y] pairs), and decode_ms, the scan time without file loading.
std::string ResultJson(const std::string& file, const std::vector<Barcode>& barcodes,
                       double decodeMs);

// One line of JSON for a file that could not be scanned: file and error, the reason.
std::string ErrorJson(const std::string& file, const std::string& reason);

}  // namespace quillon::cli
