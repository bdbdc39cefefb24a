/*
 * Builds the JSON that the scan command prints, one object on one line per file. ResultJson turns
 * each Barcode into an object, copies the first one's fields to the top level and appends the
 * whole list; ErrorJson covers a file that failed. The ordered JSON type keeps keys in the order
 * they are assigned, so the order of the statements is the order of the output.
 */
#include "ResultJson.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace quillon::cli {
namespace {

using TJson = nlohmann::ordered_json;

std::string Dump(const TJson& json) {
  // An indent of -1 keeps everything on one line. The replace handler matters because barcode text
  // may hold arbitrary bytes: the default handler throws on invalid UTF-8.
  return json.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // High half first: 0xAF gives "af", and 0x05 keeps its zero as "05".
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// Coordinates to a hundredth of a pixel: the float's other digits are noise.
double Rounded(double value, double scale = 100) { return std::round(value * scale) / scale; }

TJson Points(const std::vector<Point>& points) {
  TJson list = TJson::array();
  for (const Point& p : points) list.push_back({Rounded(p.x), Rounded(p.y)});
  return list;
}

// Every field of Barcode, one line each, in the order of the struct.
TJson BarcodeJson(const Barcode& barcode) {
  TJson json;
  json["text"] = barcode.text;
  json["bytes"] = Hex(barcode.bytes);
  json["raw_bytes"] = Hex(barcode.rawBytes);
  json["format"] = ToString(barcode.format);
  json["position"] = Points(barcode.position);
  json["orientation"] = barcode.orientation;
  json["ec_level"] = barcode.ecLevel;
  json["version"] = barcode.version;
  json["add_on"] = barcode.addOn;
  json["symbology_identifier"] = barcode.symbologyIdentifier;
  const StructuredAppend& sequence = barcode.structuredAppend;
  json["structured_append"] = {
      {"index", sequence.index}, {"count", sequence.count}, {"id", sequence.id}};
  json["eci"] = barcode.eci;
  json["reader_init"] = barcode.readerInit;
  json["gs1"] = barcode.gs1;
  json["gs1_human_readable"] = barcode.gs1HumanReadable;
  TJson elements = TJson::array();
  for (const GS1Element& e : barcode.gs1Elements)
    elements.push_back({{"ai", e.ai}, {"name", e.name}, {"value", e.value}, {"error", e.error}});
  json["gs1_elements"] = std::move(elements);
  json["gs1_valid"] = barcode.gs1Valid;
  json["metadata"] = barcode.metadata;
  return json;
}

}  // namespace

std::string JsonString(std::string_view text) { return Dump(TJson(std::string(text))); }

std::string ResultJson(const std::string& file, const std::vector<Barcode>& barcodes,
                       double decodeMs) {
  TJson json;
  json["file"] = file;
  // With no barcodes, found is false, results is an empty array and the per-symbol keys are absent
  // from the top.
  json["found"] = !barcodes.empty();
  TJson results = TJson::array();
  for (const Barcode& barcode : barcodes) results.push_back(BarcodeJson(barcode));
  // The first symbol's fields also stand at the top, for readers of single-symbol scans.
  if (!results.empty())
    for (const auto& [key, value] : results.front().items()) json[key] = value;
  // Moved only after the first symbol has been copied out above.
  json["results"] = std::move(results);
  // Three decimals: 12.34567 ms becomes 12.346.
  json["decode_ms"] = Rounded(decodeMs, 1000);
  return Dump(json);
}

std::string ErrorJson(const std::string& file, const std::string& reason) {
  TJson json;
  json["file"] = file;
  json["error"] = reason;
  return Dump(json);
}

}  // namespace quillon::cli
