#pragma once

#include <span>
#include <string_view>

#include "core/Reader.h"

namespace quillon {

// The symbology table: one row per format, the one place that lists formats. Every other list
// is made from it: the public Symbologies(), format names and aliases (quillon-scan --format,
// its manual page, the Python enumeration, JSON), the linear group, the readers a scan builds
// and the passes it runs.
//
// Adding a symbology:
//  1. Its own folder lib/<name>/ (detector and decoder), its name added to
//     QUILLON_SYMBOLOGY_FOLDERS in lib/CMakeLists.txt: the layer target quillon_<name>, which
//     sees core and common headers only, never another symbology's.
//  2. A reader: a class implementing IReader (core/Reader.h) whose Decode(image, hints)
//     returns one TReadResult, or null when it finds no symbol (malformed data is no symbol;
//     only a bad argument raises). The reader fills in what it knows: the result's format,
//     points (corners clockwise from the symbol's top-left), symbology identifier, version or
//     size, error-correction level, structured append and metadata (core/ReadResult.h).
//  3. One row below: format, names, linear or not, AIM letter, its factory, its pass group.
//     Rows are in the order the readers are tried, cheapest to reject a frame first.
//  4. Its further passes, if any, in the pass list of scan/ScanPasses.cpp under its group;
//     each pass must reject a frame without a symbol at low cost.
//  5. Tests in tests/<name>/ (added to the folder list in tests/CMakeLists.txt), a fuzz target
//     in fuzz/ (its list and scripts/ci-extra.sh's), a no-symbol line in
//     bench/scan/BoundedCost_bench.cpp.
struct TSymbology {
  TBarcodeFormat format;
  std::string_view name;       // canonical: the enumerator's name
  std::string_view shortName;  // what --format lists
  std::string_view aliases;    // further accepted names, comma separated
  bool linear;
  char aimLetter;              // AIM identifier: ']', this letter, a modifier digit
  // Makes the reader for this row; null while the symbology has none. Rows sharing a factory
  // share one reader in a scan. hints may be null and must outlive the reader.
  IReaderPtr (*reader)(const THintDictionary* hints);
  std::string_view passGroup;  // the group of its passes in ScanPasses(); "" for none
};

// Every row, in the order the readers are tried.
std::span<const TSymbology> SymbologyTable();

// The row of format, or null when it is none (NONE, ALL_1D, UPC_EAN_EXTENSION).
const TSymbology* FindSymbology(TBarcodeFormat format);
// The row a name stands for: canonical, short or alias, compared without case, '_', '-' or
// spaces; null when no row has that name.
const TSymbology* FindSymbology(std::string_view name);

bool IsLinear(TBarcodeFormat format);

}  // namespace quillon
