#include "ResultJson.h"

#include <cstdio>
#include <variant>

namespace quillon::cli {
namespace {

constexpr std::string_view kMetadataNames[] = {
    "OTHER",           "ORIENTATION",       "BYTE_SEGMENTS",
    "ERROR_CORRECTION_LEVEL", "ISSUE_NUMBER", "SUGGESTED_PRICE",
    "POSSIBLE_COUNTRY", "UPC_EAN_EXTENSION", "STRUCTURED_APPEND_SEQUENCE",
    "STRUCTURED_APPEND_PARITY", "PDF417_EXTRA_METADATA", "AZTEC_EXTRA_METADATA",
    "UPC_A_EXPANSION"};

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not one.
size_t Utf8Length(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  size_t length;
  uint32_t min;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) length = 2, min = 0x80;
  else if ((c & 0xF0) == 0xE0) length = 3, min = 0x800;
  else if ((c & 0xF8) == 0xF0) length = 4, min = 0x10000;
  else return 0;
  if (i + length > s.size()) return 0;
  uint32_t code = c & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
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

std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

std::string MetadataValue(const TMetadataValue& value) {
  if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
  if (const std::string* s = std::get_if<std::string>(&value)) return JsonString(*s);
  std::string list = "[";
  for (const TByteArray& segment : std::get<TByteSegments>(value)) {
    if (list.size() > 1) list += ',';
    list += JsonString(Hex(segment));
  }
  return list + "]";
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const size_t length = Utf8Length(text, i);
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
          out += escape;
        } else {
          out += c;
        }
    }
    ++i;
  }
  return out + "\"";
}

namespace {

std::string ResultFields(const TReadResult& result) {
  std::string json = "\"text\":" + JsonString(result.Text());
  json.append(",\"format\":").append(JsonString(BarcodeFormatName(result.BarcodeFormat())));
  json += ",\"points\":[";
  bool first = true;
  for (const TResultPointPtr& p : result.ResultPoints()) {
    if (!first) json += ',';
    first = false;
    json.append("[").append(Number(p->x())).append(",").append(Number(p->y())).append("]");
  }
  json += "],\"metadata\":{";
  if (const auto& metadata = result.ResultMetaData()) {
    first = true;
    for (size_t key = 0; key < std::size(kMetadataNames); ++key) {
      auto it = metadata->find(static_cast<TResultMetadataType>(key));
      if (it == metadata->end()) continue;
      if (!first) json += ',';
      first = false;
      json.append(JsonString(kMetadataNames[key])).append(":").append(MetadataValue(it->second));
    }
  }
  return json.append("},\"raw_bytes\":").append(JsonString(Hex(result.RawBytes())));
}

}  // namespace

std::string ResultJson(const std::string& file, std::span<const TReadResult* const> results,
                       double decodeMs) {
  std::string json = "{\"file\":" + JsonString(file) + ",\"found\":" +
                     (results.empty() ? "false" : "true");
  if (!results.empty()) json.append(",").append(ResultFields(*results.front()));
  json += ",\"results\":[";
  for (size_t i = 0; i < results.size(); ++i)
    json.append(i ? ",{" : "{").append(ResultFields(*results[i])).append("}");
  return json.append("],\"decode_ms\":").append(Number(decodeMs)).append("}");
}

std::string ResultJson(const std::string& file, const TReadResult* result, double decodeMs) {
  if (result == nullptr) return ResultJson(file, std::span<const TReadResult* const>{}, decodeMs);
  return ResultJson(file, std::span<const TReadResult* const>(&result, 1), decodeMs);
}

}  // namespace quillon::cli
