#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/Error.h"
#include "quillon/Export.h"

namespace quillon {

// A symbology Quillon reads. Each value is one bit, so that a set fits a word.
enum class BarcodeFormat : uint32_t {
  NONE = 0,
  CODABAR = 1u << 1,
  CODE_39 = 1u << 2,
  CODE_93 = 1u << 3,
  CODE_128 = 1u << 4,
  EAN_8 = 1u << 6,
  EAN_13 = 1u << 7,
  ITF = 1u << 8,
  QR_CODE = 1u << 11,
  UPC_A = 1u << 14,
  UPC_E = 1u << 15,
};

// A set of formats. An empty set, as in ReaderOptions, means every format.
class BarcodeFormats {
 public:
  constexpr BarcodeFormats() = default;
  constexpr BarcodeFormats(BarcodeFormat format) : bits_(static_cast<uint32_t>(format)) {}
  constexpr BarcodeFormats(std::initializer_list<BarcodeFormat> formats) {
    for (BarcodeFormat format : formats) bits_ |= static_cast<uint32_t>(format);
  }

  constexpr bool contains(BarcodeFormat format) const {
    return (bits_ & static_cast<uint32_t>(format)) != 0;
  }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr uint32_t bits() const { return bits_; }
  constexpr BarcodeFormats& operator|=(BarcodeFormats other) {
    bits_ |= other.bits_;
    return *this;
  }
  constexpr bool operator==(BarcodeFormats other) const { return bits_ == other.bits_; }
  constexpr bool operator!=(BarcodeFormats other) const { return bits_ != other.bits_; }
  // The members in the order of BarcodeFormat's values.
  QUILLON_EXPORT std::vector<BarcodeFormat> list() const;

 private:
  uint32_t bits_ = 0;
};

constexpr BarcodeFormats operator|(BarcodeFormats a, BarcodeFormats b) { return a |= b; }
constexpr BarcodeFormats operator|(BarcodeFormat a, BarcodeFormat b) {
  return BarcodeFormats(a) | BarcodeFormats(b);
}

// Every linear (one-dimensional) format.
inline constexpr BarcodeFormats kLinearFormats{
    BarcodeFormat::CODABAR, BarcodeFormat::CODE_39, BarcodeFormat::CODE_93,
    BarcodeFormat::CODE_128, BarcodeFormat::EAN_8,  BarcodeFormat::EAN_13,
    BarcodeFormat::ITF,     BarcodeFormat::UPC_A,  BarcodeFormat::UPC_E};

// The canonical name: "QR_CODE", "EAN_13", ...; "NONE" for NONE or a value that is no format.
QUILLON_EXPORT std::string_view ToString(BarcodeFormat format);
// The members' names joined by commas ("QR_CODE,EAN_13"); "" for the empty set.
QUILLON_EXPORT std::string ToString(BarcodeFormats formats);

// The format a name stands for: the canonical name or an alias people use ("qr", "ean13",
// "code128", "upca", "i2of5", ...), in any case, with or without '_', '-' or spaces.
// An unknown name raises quillon::Error.
QUILLON_EXPORT BarcodeFormat BarcodeFormatFromString(std::string_view name);
// A comma (or space) separated list of names; "linear" (or "1d") stands for every linear
// format. An unknown name raises quillon::Error; an empty list gives the empty set.
QUILLON_EXPORT BarcodeFormats BarcodeFormatsFromString(std::string_view names);

}  // namespace quillon
