#include "quillon/BarcodeFormat.h"

#include <array>
#include <cctype>
#include <utility>

#include "quillon/Error.h"

namespace quillon {
namespace {

constexpr std::array<std::pair<BarcodeFormat, std::string_view>, 10> kNames{{
    {BarcodeFormat::CODABAR, "CODABAR"},
    {BarcodeFormat::CODE_39, "CODE_39"},
    {BarcodeFormat::CODE_93, "CODE_93"},
    {BarcodeFormat::CODE_128, "CODE_128"},
    {BarcodeFormat::EAN_8, "EAN_8"},
    {BarcodeFormat::EAN_13, "EAN_13"},
    {BarcodeFormat::ITF, "ITF"},
    {BarcodeFormat::QR_CODE, "QR_CODE"},
    {BarcodeFormat::UPC_A, "UPC_A"},
    {BarcodeFormat::UPC_E, "UPC_E"},
}};

// Names as compared: upper case, without the separators people put in or leave out.
struct TAlias {
  std::string_view name;
  BarcodeFormat format;
};
constexpr TAlias kAliases[] = {
    {"CODABAR", BarcodeFormat::CODABAR},   {"NW7", BarcodeFormat::CODABAR},
    {"CODE39", BarcodeFormat::CODE_39},    {"C39", BarcodeFormat::CODE_39},
    {"CODE93", BarcodeFormat::CODE_93},    {"C93", BarcodeFormat::CODE_93},
    {"CODE128", BarcodeFormat::CODE_128},  {"C128", BarcodeFormat::CODE_128},
    {"GS1128", BarcodeFormat::CODE_128},   {"EAN8", BarcodeFormat::EAN_8},
    {"EAN13", BarcodeFormat::EAN_13},      {"EAN", BarcodeFormat::EAN_13},
    {"ITF", BarcodeFormat::ITF},           {"I2OF5", BarcodeFormat::ITF},
    {"INTERLEAVED2OF5", BarcodeFormat::ITF}, {"QRCODE", BarcodeFormat::QR_CODE},
    {"QR", BarcodeFormat::QR_CODE},        {"UPCA", BarcodeFormat::UPC_A},
    {"UPC", BarcodeFormat::UPC_A},         {"UPCE", BarcodeFormat::UPC_E},
};

std::string Normalized(std::string_view name) {
  std::string key;
  for (char c : name)
    if (c != '_' && c != '-' && c != ' ')
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

std::vector<BarcodeFormat> BarcodeFormats::list() const {
  std::vector<BarcodeFormat> formats;
  for (const auto& [format, name] : kNames)
    if (contains(format)) formats.push_back(format);
  return formats;
}

std::string_view ToString(BarcodeFormat format) {
  for (const auto& [value, name] : kNames)
    if (value == format) return name;
  return "NONE";
}

std::string ToString(BarcodeFormats formats) {
  std::string names;
  for (BarcodeFormat format : formats.list()) {
    if (!names.empty()) names += ',';
    names += ToString(format);
  }
  return names;
}

BarcodeFormat BarcodeFormatFromString(std::string_view name) {
  const std::string key = Normalized(name);
  for (const TAlias& alias : kAliases)
    if (alias.name == key) return alias.format;
  throw Error("unknown barcode format '" + std::string(name) + "'");
}

BarcodeFormats BarcodeFormatsFromString(std::string_view names) {
  BarcodeFormats formats;
  while (!names.empty()) {
    const size_t end = names.find_first_of(", ");
    const std::string_view name = names.substr(0, end);
    if (!name.empty()) {
      const std::string key = Normalized(name);
      formats |= key == "LINEAR" || key == "1D" ? kLinearFormats : BarcodeFormatFromString(name);
    }
    if (end == std::string_view::npos) break;
    names.remove_prefix(end + 1);
  }
  return formats;
}

}  // namespace quillon
