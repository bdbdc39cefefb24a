#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/Error.h"
#include "quillon/Export.h"

namespace quillon {

// A symbology, the one format enumeration of the library and its readers. Each format is one
// bit, so that a set fits a word; the values never change. Symbologies() says what the
// library knows of each one (names, reader).
enum class BarcodeFormat : uint32_t {
  NONE = 0,
  AZTEC = 1u << 0,
  CODABAR = 1u << 1,
  CODE_39 = 1u << 2,
  CODE_93 = 1u << 3,
  CODE_128 = 1u << 4,
  DATA_MATRIX = 1u << 5,
  EAN_8 = 1u << 6,
  EAN_13 = 1u << 7,
  ITF = 1u << 8,
  MAXICODE = 1u << 9,
  PDF417 = 1u << 10,
  QR_CODE = 1u << 11,
  DATABAR = 1u << 12,
  DATABAR_EXPANDED = 1u << 13,
  UPC_A = 1u << 14,
  UPC_E = 1u << 15,
  UPC_EAN_EXTENSION = 1u << 16,  // an EAN/UPC add-on read without its main symbol
  MSI = 1u << 17,
  DATABAR_LIMITED = 1u << 18,
  MICRO_PDF417 = 1u << 19,
  MICRO_QR = 1u << 20,

  // The names the readers' format lists knew these values by before they had symbologies.
  AUTO = NONE,
  OTHER_2D_1 = AZTEC,
  OTHER_1D_2 = CODABAR,
  OTHER_2D_32 = DATA_MATRIX,
  OTHER_2D_512 = MAXICODE,
  OTHER_2D_1024 = PDF417,
  OTHER_1D_4096 = DATABAR,
  OTHER_1D_8192 = DATABAR_EXPANDED,
  // Every linear format, as a member of the readers' own format lists only (compared for
  // equality, never taken apart into bits); BarcodeFormats refuses it: use LinearFormats().
  ALL_1D = 0xFFFFF1DEu,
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
  // The members that are symbologies (see Symbologies()), in the order of their values.
  QUILLON_EXPORT std::vector<BarcodeFormat> list() const;

 private:
  uint32_t bits_ = 0;
};

constexpr BarcodeFormats operator|(BarcodeFormats a, BarcodeFormats b) { return a |= b; }
constexpr BarcodeFormats operator|(BarcodeFormat a, BarcodeFormat b) {
  return BarcodeFormats(a) | BarcodeFormats(b);
}

// What the library knows of one symbology: one row of its symbology table, from which every
// list of names (quillon-scan --format, the Python enumeration, JSON) is made.
struct SymbologyInfo {
  BarcodeFormat format;
  std::string_view name;       // canonical: "QR_CODE", as ToString, JSON and Python give it
  std::string_view shortName;  // "qr": what quillon-scan --format lists
  std::string_view aliases;    // further names accepted, comma separated ("qrcode")
  bool linear;                 // one-dimensional (stacked symbologies are not)
  bool readable;               // a reader exists; a format without one is found nowhere
  char aimLetter;              // the AIM symbology identifier is ']', this letter, a digit
};

// Every symbology, in the order the readers try them. A shared table, built once.
QUILLON_EXPORT const std::vector<SymbologyInfo>& Symbologies();

// Every linear format (the group name "linear" or "1d").
QUILLON_EXPORT BarcodeFormats LinearFormats();

// The canonical name: "QR_CODE", "EAN_13", ...; "NONE" for NONE or a value that is no
// symbology.
QUILLON_EXPORT std::string_view ToString(BarcodeFormat format);
// The members' names joined by commas ("QR_CODE,EAN_13"); "" for the empty set.
QUILLON_EXPORT std::string ToString(BarcodeFormats formats);

// The format a name stands for: the canonical name, the short name or an alias ("qr",
// "ean13", "code128", "upca", "i2of5", "datamatrix", ...), in any case, with or without '_',
// '-' or spaces. An unknown name raises quillon::Error.
QUILLON_EXPORT BarcodeFormat BarcodeFormatFromString(std::string_view name);
// A comma (or space) separated list of names; "linear" (or "1d") stands for every linear
// format, "2d" for every other one. An unknown name raises quillon::Error; an empty list
// gives the empty set.
QUILLON_EXPORT BarcodeFormats BarcodeFormatsFromString(std::string_view names);

}  // namespace quillon
