#include "ResultJson.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <variant>

#include <nlohmann/json.hpp>

#include "api/BarcodeOf.h"
#include "api/ScanHints.h"

namespace quillon::cli {
namespace {

using TJson = nlohmann::ordered_json;

std::string Dump(const TJson& json) {
  return json.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

std::string Hex(const TByteArray& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// Coordinates to a hundredth of a pixel: the float's other digits are noise.
double Rounded(double value, double scale = 100) { return std::round(value * scale) / scale; }

TJson MetadataValue(const TMetadataValue& value) {
  if (const int* i = std::get_if<int>(&value)) return *i;
  if (const std::string* s = std::get_if<std::string>(&value)) return *s;
  TJson list = TJson::array();
  for (const TByteArray& segment : std::get<TByteSegments>(value)) list.push_back(Hex(segment));
  return list;
}

void PutFields(TJson& json, const TReadResult& result) {
  json["text"] = result.Text();
  json["format"] = ToString(result.BarcodeFormat());
  TJson points = TJson::array();
  for (const TResultPointPtr& p : result.ResultPoints())
    points.push_back({Rounded(p->x()), Rounded(p->y())});
  json["points"] = std::move(points);
  TJson metadata = TJson::object();
  if (const auto& entries = result.ResultMetaData()) {
    // In key order, so that the same symbol always prints the same line.
    std::vector<std::pair<TResultMetadataType, const TMetadataValue*>> sorted;
    for (const auto& [key, value] : *entries) sorted.emplace_back(key, &value);
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [key, value] : sorted) metadata[MetadataName(key)] = MetadataValue(*value);
  }
  json["metadata"] = std::move(metadata);
  json["raw_bytes"] = Hex(result.RawBytes());
}

}  // namespace

std::string JsonString(std::string_view text) { return Dump(TJson(std::string(text))); }

std::string ResultJson(const std::string& file, std::span<const TReadResult* const> results,
                       double decodeMs, const ReaderOptions& options) {
  TJson json;
  json["file"] = file;
  json["found"] = !results.empty();
  if (!results.empty()) PutFields(json, *results.front());
  TJson list = TJson::array();
  for (const TReadResult* result : results) {
    TJson entry;
    PutFields(entry, *result);
    if (Wanted(ReaderOptions(), result->BarcodeFormat())) {
      const Barcode barcode = BarcodeOf(*result, options);
      TJson position = TJson::array();
      for (const Point& p : barcode.position) position.push_back({Rounded(p.x), Rounded(p.y)});
      entry["position"] = std::move(position);
      entry["symbology_identifier"] = barcode.symbologyIdentifier;
    }
    list.push_back(std::move(entry));
  }
  json["results"] = std::move(list);
  json["decode_ms"] = Rounded(decodeMs, 1000);
  return Dump(json);
}

std::string ResultJson(const std::string& file, const TReadResult* result, double decodeMs) {
  if (result == nullptr) return ResultJson(file, std::span<const TReadResult* const>{}, decodeMs);
  return ResultJson(file, std::span<const TReadResult* const>(&result, 1), decodeMs);
}

std::string ErrorJson(const std::string& file, const std::string& reason) {
  TJson json;
  json["file"] = file;
  json["error"] = reason;
  return Dump(json);
}

}  // namespace quillon::cli
