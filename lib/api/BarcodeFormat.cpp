/*
 * Turns the rows of the symbology table into public format descriptions, and converts formats and
 * sets of them to and from text. The conversions look names and formats up in that one table, so a
 * row added there shows up in the listings, the groups and the error message alike. Parsing a set
 * splits the text and passes a word that is no group name to the single-name parser, which throws
 * when it is unknown.
 */
#include "quillon/BarcodeFormat.h"

#include <algorithm>
#include <cctype>

#include "quillon/Error.h"
#include "scan/Symbologies.h"

namespace quillon {

const std::vector<SymbologyInfo>& Symbologies() {
  // Built on the first call and kept, so callers can hold the returned reference.
  static const std::vector<SymbologyInfo> kList = [] {
    std::vector<SymbologyInfo> list;
    for (const TSymbology& row : SymbologyTable())
      list.push_back({row.format, row.name, row.shortName, row.aliases, row.linear,
                      row.reader != nullptr, row.aimLetter});
    return list;
  }();
  return kList;
}

BarcodeFormats LinearFormats() {
  BarcodeFormats formats;
  for (const TSymbology& row : SymbologyTable())
    if (row.linear) formats |= row.format;
  return formats;
}

std::vector<BarcodeFormat> BarcodeFormats::list() const {
  std::vector<BarcodeFormat> formats;
  for (const TSymbology& row : SymbologyTable())
    if (contains(row.format)) formats.push_back(row.format);
  // Sorted by enum value, so the joined names do not depend on the order of the table.
  std::sort(formats.begin(), formats.end());
  return formats;
}

std::string_view ToString(BarcodeFormat format) {
  const TSymbology* row = FindSymbology(format);
  return row != nullptr ? row->name : "NONE";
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
  if (const TSymbology* row = FindSymbology(name)) return row->format;
  std::string names;
  for (const TSymbology& row : SymbologyTable())
    names += (names.empty() ? "" : ", ") + std::string(row.shortName);
  throw Error("unknown barcode format '" + std::string(name) + "' (formats: " + names +
              "; groups: linear, 2d)");
}

BarcodeFormats BarcodeFormatsFromString(std::string_view names) {
  BarcodeFormats formats;
  while (!names.empty()) {
    // A comma and a space both end a name: "a, linear" yields "a", an empty name that is skipped,
    // then "linear".
    const size_t end = names.find_first_of(", ");
    const std::string_view name = names.substr(0, end);
    std::string key;
    // std::tolower is undefined for negative values, which a plain char can hold.
    for (char c : name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == "linear" || key == "1d") {
      formats |= LinearFormats();
    } else if (key == "2d") {
      for (const TSymbology& row : SymbologyTable())
        if (!row.linear) formats |= row.format;
    } else if (!name.empty()) {
      formats |= BarcodeFormatFromString(name);
    }
    if (end == std::string_view::npos) break;
    names.remove_prefix(end + 1);
  }
  return formats;
}

}  // namespace quillon
