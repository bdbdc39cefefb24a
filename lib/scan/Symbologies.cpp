/*
 * Ties barcode formats and the names people type to the rows of one constant table, and defines
 * the factories those rows point to. Where a build macro leaves a reader out, a null constant
 * takes its factory's name, so the row stays and lookups still find it. Lookups walk the table in
 * order and return pointers into it, or null.
 */
#include "scan/Symbologies.h"

#include <cctype>
#include <string>

#include "aztec/AztecReader.h"
#include "core/MatrixReader.h"
#include "databar/DataBarReader.h"
#include "datamatrix/DataMatrixReader.h"
#include "maxicode/MaxiCodeReader.h"
#include "oned/MultiFormatOneDReader.h"
#include "pdf417/PDF417Reader.h"
#include "qrcode/QRCodeReader.h"

namespace quillon {
namespace {

// Nine rows point to this one function, and sharing a factory is what makes them share a reader.
IReaderPtr LinearReader(const THintDictionary* hints) {
  return std::make_shared<TMultiFormatOneDReader>(hints);
}

// The hints parameter is unnamed because this reader takes none; it is there to fit the
// TReaderFactory signature.
IReaderPtr QRReader(const THintDictionary*) { return std::make_shared<TQRCodeReader>(); }

// The rows of a reader left out of the build have no factory.
using TReaderFactory = IReaderPtr (*)(const THintDictionary*);

#ifndef QUILLON_NO_DATABAR
IReaderPtr DataBarReader(const THintDictionary* hints) {
  return std::make_shared<TDataBarReader>(hints);
}
#else
// With the reader left out, the three DataBar rows keep their "linear" group, so requesting one of
// these formats still requests the linear passes.
constexpr TReaderFactory DataBarReader = nullptr;
#endif

#ifndef QUILLON_NO_PDF417
IReaderPtr PDF417Reader(const THintDictionary*) { return std::make_shared<TPDF417Reader>(); }

// A factory apart from PDF417's, hence a reader of its own, although both rows share the "pdf417"
// pass group.
IReaderPtr MicroPDF417Reader(const THintDictionary*) { return std::make_shared<TMicroPDF417Reader>(); }
#else
constexpr TReaderFactory PDF417Reader = nullptr, MicroPDF417Reader = nullptr;
#endif

#ifndef QUILLON_NO_AZTEC
IReaderPtr AztecReaderOf(const THintDictionary*) { return std::make_shared<TAztecReader>(); }
#else
constexpr TReaderFactory AztecReaderOf = nullptr;
#endif

#ifndef QUILLON_NO_MAXICODE
// The generic MatrixReader is given the function that reads MaxiCode symbols, so no reader class
// of its own is needed here.
IReaderPtr MaxiCodeReaderOf(const THintDictionary*) {
  return std::make_shared<MatrixReader>(ReadMaxiCodeResults);
}
#else
constexpr TReaderFactory MaxiCodeReaderOf = nullptr;
#endif

IReaderPtr DataMatrixReader(const THintDictionary* hints) {
  return std::make_shared<TDataMatrixReader>(hints);
}

using F = TBarcodeFormat;

// The linear symbologies share one reader, which offers each row to all of them.
constexpr TSymbology kTable[] = {
    {F::CODABAR, "CODABAR", "codabar", "nw7", true, 'F', LinearReader, "linear"},
    {F::CODE_39, "CODE_39", "code39", "c39", true, 'A', LinearReader, "linear"},
    {F::CODE_93, "CODE_93", "code93", "c93", true, 'G', LinearReader, "linear"},
    {F::CODE_128, "CODE_128", "code128", "c128,gs1-128", true, 'C', LinearReader, "linear"},
    {F::EAN_8, "EAN_8", "ean8", "", true, 'E', LinearReader, "linear"},
    {F::EAN_13, "EAN_13", "ean13", "ean", true, 'E', LinearReader, "linear"},
    {F::ITF, "ITF", "itf", "i2of5,interleaved-2-of-5", true, 'I', LinearReader, "linear"},
    {F::UPC_A, "UPC_A", "upca", "upc", true, 'E', LinearReader, "linear"},
    {F::UPC_E, "UPC_E", "upce", "", true, 'E', LinearReader, "linear"},
    {F::MSI, "MSI", "msi", "", true, 'M', nullptr, ""},
    {F::DATABAR, "DATABAR", "databar", "gs1-databar,rss14", true, 'e', DataBarReader, "linear"},
    {F::DATABAR_EXPANDED, "DATABAR_EXPANDED", "databar-expanded",
     "gs1-databar-expanded,rss-expanded", true, 'e', DataBarReader, "linear"},
    {F::DATABAR_LIMITED, "DATABAR_LIMITED", "databar-limited",
     "gs1-databar-limited,rss-limited", true, 'e', DataBarReader, "linear"},
    {F::QR_CODE, "QR_CODE", "qr", "qrcode", false, 'Q', QRReader, "qr"},
    {F::MICRO_QR, "MICRO_QR", "microqr", "", false, 'Q', nullptr, ""},
    {F::DATA_MATRIX, "DATA_MATRIX", "datamatrix", "dm", false, 'd', DataMatrixReader,
     "datamatrix"},
    {F::AZTEC, "AZTEC", "aztec", "", false, 'z', AztecReaderOf, "aztec"},
    {F::PDF417, "PDF417", "pdf417", "", false, 'L', PDF417Reader, "pdf417"},
    {F::MICRO_PDF417, "MICRO_PDF417", "micropdf417", "", false, 'L', MicroPDF417Reader, "pdf417"},
    {F::MAXICODE, "MAXICODE", "maxicode", "", false, 'U', MaxiCodeReaderOf, "maxicode"},
};

// A name as compared: upper case, without the separators people put in or leave out.
std::string Normalized(std::string_view name) {
  std::string key;
  // "Code-39", "code 39" and "CODE_39" all become "CODE39". The cast to unsigned char is needed
  // because toupper is undefined for negative values other than EOF, which a signed char can hold.
  for (char c : name)
    if (c != '_' && c != '-' && c != ' ')
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// The key must already be normalized; the row's own names are normalized here at each comparison.
bool Named(const TSymbology& row, const std::string& key) {
  if (Normalized(row.name) == key || Normalized(row.shortName) == key) return true;
  std::string_view aliases = row.aliases;
  while (!aliases.empty()) {
    const size_t comma = aliases.find(',');
    // For the key "RSS14" and the aliases "gs1-databar,rss14", the first item gives "GS1DATABAR"
    // and fails; 12 characters are then dropped and "rss14" matches.
    if (Normalized(aliases.substr(0, comma)) == key) return true;
    // Needed to end on the last alias: npos + 1 wraps to 0, so nothing would be removed and the
    // loop would repeat.
    if (comma == std::string_view::npos) break;
    aliases.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

// The table has static storage, so this span and the row pointers from FindSymbology stay valid
// while the program runs.
std::span<const TSymbology> SymbologyTable() { return kTable; }

const TSymbology* FindSymbology(TBarcodeFormat format) {
  for (const TSymbology& row : kTable)
    if (row.format == format) return &row;
  return nullptr;
}

const TSymbology* FindSymbology(std::string_view name) {
  const std::string key = Normalized(name);
  // A name of nothing but separators, such as "--", ends up empty here and stands for no row.
  if (key.empty()) return nullptr;
  // The first matching row wins, so an alias added to a later row has no effect if an earlier row
  // already accepts it.
  for (const TSymbology& row : kTable)
    if (Named(row, key)) return &row;
  return nullptr;
}

bool IsLinear(TBarcodeFormat format) {
  const TSymbology* row = FindSymbology(format);
  // A format without a row, such as ALL_1D, counts as not linear. MSI counts as linear even though
  // its row has no reader.
  return row != nullptr && row->linear;
}

}  // namespace quillon
