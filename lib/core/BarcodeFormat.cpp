#include "core/BarcodeFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace quillon {
namespace {

// The first name of a value is the one it is given by; later ones are accepted as well.
constexpr std::array<std::pair<TBarcodeFormat, std::string_view>, 21> kNames{{
    {TBarcodeFormat::AUTO, "AUTO"},
    {TBarcodeFormat::OTHER_2D_1, "OTHER_2D_1"},
    {TBarcodeFormat::CODABAR, "CODABAR"},
    {TBarcodeFormat::OTHER_1D_2, "OTHER_1D_2"},
    {TBarcodeFormat::CODE_39, "CODE_39"},
    {TBarcodeFormat::CODE_93, "CODE_93"},
    {TBarcodeFormat::CODE_128, "CODE_128"},
    {TBarcodeFormat::OTHER_2D_32, "OTHER_2D_32"},
    {TBarcodeFormat::EAN_8, "EAN_8"},
    {TBarcodeFormat::EAN_13, "EAN_13"},
    {TBarcodeFormat::ITF, "ITF"},
    {TBarcodeFormat::OTHER_2D_512, "OTHER_2D_512"},
    {TBarcodeFormat::OTHER_2D_1024, "OTHER_2D_1024"},
    {TBarcodeFormat::QR_CODE, "QR_CODE"},
    {TBarcodeFormat::OTHER_1D_4096, "OTHER_1D_4096"},
    {TBarcodeFormat::OTHER_1D_8192, "OTHER_1D_8192"},
    {TBarcodeFormat::UPC_A, "UPC_A"},
    {TBarcodeFormat::UPC_E, "UPC_E"},
    {TBarcodeFormat::UPC_EAN_EXTENSION, "UPC_EAN_EXTENSION"},
    {TBarcodeFormat::MSI, "MSI"},
    {TBarcodeFormat::ALL_1D, "ALL_1D"},
}};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string_view BarcodeFormatName(TBarcodeFormat format) {
  for (const auto& [value, name] : kNames)
    if (value == format) return name;
  return "UNKNOWN";
}

bool ParseBarcodeFormat(std::string_view name, TBarcodeFormat& format) {
  for (const auto& [value, candidate] : kNames) {
    if (EqualsIgnoreCase(candidate, name)) {
      format = value;
      return true;
    }
  }
  return false;
}

bool Contains(const TBarcodeFormatList& list, TBarcodeFormat format) {
  return std::find(list.begin(), list.end(), format) != list.end();
}

}  // namespace quillon
