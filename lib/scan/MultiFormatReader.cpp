/*
 * Turns the hints into an ordered list of readers and runs them over an image until one gives a
 * result. Sethints fills two parallel vectors, the readers and the symbology rows that made them,
 * and the decoding loop relies on both having the same order. The Decode overloads differ in
 * whether they renew the hints first and in which callbacks they hand to that loop. A successful
 * reader moves to the front, so the order carries over between calls until the list is rebuilt.
 */
#include "scan/MultiFormatReader.h"

#include <algorithm>
#include <initializer_list>

#include "scan/Symbologies.h"

namespace quillon {
namespace {

// The readers the requested formats name, each factory once, in table order; ALL_1D names every
// linear row. Trying harder, the slower linear search goes last, so a restricted scan still
// reads linear symbols after the cheaper readers have had their turn.
std::vector<IReaderPtr> ReadersFor(const TBarcodeFormatList& formats, bool tryHarder,
                                   const THintDictionary* hints,
                                   std::vector<const TSymbology*>& rows) {
  std::vector<const TSymbology*> chosen;
  for (const TSymbology& row : SymbologyTable()) {
    if (row.reader == nullptr) continue;
    if (!Contains(formats, row.format) && !(row.linear && Contains(formats, TBarcodeFormat::ALL_1D)))
      continue;
    bool known = false;
    for (const TSymbology* other : chosen) known = known || other->reader == row.reader;
    if (!known) chosen.push_back(&row);
  }
  // The partition is stable: linear A, matrix B, linear C becomes B, A, C, with table order kept
  // within each group.
  if (tryHarder)
    std::stable_partition(chosen.begin(), chosen.end(),
                          [](const TSymbology* row) { return !row->linear; });
  std::vector<IReaderPtr> readers;
  for (const TSymbology* row : chosen) readers.push_back(row->reader(hints));
  rows = std::move(chosen);
  return readers;
}

}  // namespace

void TMultiFormatReader::Sethints(const THintDictionary* hints) {
  FHints = hints;
  const bool tryHarder = HasHint(hints, TDecodeHintType::TRY_HARDER);
  const TBarcodeFormatList* formats =
      HasHint(hints, TDecodeHintType::POSSIBLE_FORMATS)
          ? &hints->GetAs<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS)
          : nullptr;

  if (formats != nullptr)
    readers = std::make_unique<std::vector<IReaderPtr>>(
        ReadersFor(*formats, tryHarder, hints, rows_));
  // Without a format list, readers built by an earlier call stay, along with the order their
  // successes gave them.
  if (readers && !readers->empty()) return;

  // No format list, or one naming no format with a reader: every reader.
  if (!readers) readers = std::make_unique<std::vector<IReaderPtr>>();
  TBarcodeFormatList every;
  for (const TSymbology& row : SymbologyTable()) every.push_back(row.format);
  *readers = ReadersFor(every, false, hints, rows_);
}

std::unique_ptr<TReadResult> TMultiFormatReader::Decode(TBinaryBitmap& image) {
  Sethints(nullptr);
  return decodeWithReaders(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::Decode(TBinaryBitmap& image,
                                                        const THintDictionary* pHints) {
  Sethints(pHints);
  return decodeWithReaders(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::Decode(TBinaryBitmap& image, bool) {
  return decodeWithReaders(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::Decode(
    TBinaryBitmap& image, const std::function<bool()>& matrixReaders) {
  return decodeWithReaders(image, &matrixReaders);
}

std::unique_ptr<TReadResult> TMultiFormatReader::Decode(
    TBinaryBitmap& image, const std::function<bool()>& matrixReaders, const StandIn& standIn) {
  return decodeWithReaders(image, &matrixReaders, &standIn);
}

std::unique_ptr<TReadResult> TMultiFormatReader::DecodeWithState(TBinaryBitmap& image) {
  if (!readers) Sethints(nullptr);
  return decodeWithReaders(image);
}

void TMultiFormatReader::Reset() {
  if (!readers) return;
  for (const IReaderPtr& reader : *readers) reader->Reset();
}

std::unique_ptr<TReadResult> TMultiFormatReader::decodeWithReaders(
    TBinaryBitmap& image, const std::function<bool()>* matrixReaders, const StandIn* standIn) {
  if (!readers) return nullptr;
  int matrixWanted = -1;  // not asked yet
  for (size_t i = 0; i < readers->size(); ++i) {
    if (!rows_[i]->linear && matrixReaders != nullptr) {
      // The answer is kept for the rest of this call, and a list of linear readers alone never
      // asks.
      if (matrixWanted < 0) matrixWanted = (*matrixReaders)() ? 1 : 0;
      if (matrixWanted == 0) continue;
    }
    IReader& reader = *(*readers)[i];
    reader.Reset();
    // Two levels of empty: nullopt leaves the work to the reader, while a null result counts as a
    // finished search and moves on to the next reader.
    std::optional<std::unique_ptr<TReadResult>> read;
    if (standIn != nullptr) read = (*standIn)(*rows_[i]);
    if (!read) read = reader.Decode(image, FHints);
    if (auto result = std::move(*read)) {
      const auto at = static_cast<std::ptrdiff_t>(i);
      // With a success at index 2, A, B, C becomes C, A, B. Both vectors must turn alike, or
      // rows_[i] would describe another reader.
      std::rotate(readers->begin(), readers->begin() + at, readers->begin() + at + 1);
      std::rotate(rows_.begin(), rows_.begin() + at, rows_.begin() + at + 1);
      return result;
    }
  }
  return nullptr;
}

}  // namespace quillon
