#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/Reader.h"

namespace quillon {

struct TSymbology;

// Tries an ordered list of symbology readers on one image and moves the reader that found a
// symbol to the front, so the next frame tries it first. Serves one scan at a time.
class TMultiFormatReader : public IReader {
 public:
  TMultiFormatReader() = default;

  const THintDictionary* hints() const { return FHints; }
  // Stores hints (not owned; must outlive their use) and builds the reader list from them:
  // the formats of POSSIBLE_FORMATS, or the default pair [linear, QR] when none is readable.
  // A POSSIBLE_FORMATS value that is not a format list raises TInvalidCastError.
  void Sethints(const THintDictionary* hints);

  // Keeps the reader list and clears the hints, then tries the readers.
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) override;
  // Rebuilds the reader list from pHints, then tries the readers.
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image,
                                      const THintDictionary* pHints) override;
  // Tries the readers with the hints as they stand.
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image, bool WithHints);
  // The same, but the readers of 2-D symbols run only if matrixReaders(), asked once when the
  // first of them comes up, says the frame may hold such a symbol.
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image,
                                      const std::function<bool()>& matrixReaders);
  // A reading in place of a reader's own Decode, given the symbology row that made the
  // reader: its result (null: none), or nullopt to let the reader decode as usual. Lets a scan
  // keep more of a search than the first symbol.
  using StandIn = std::function<std::optional<std::unique_ptr<TReadResult>>(const TSymbology&)>;
  // The same, each reader first offered to standIn.
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image,
                                      const std::function<bool()>& matrixReaders,
                                      const StandIn& standIn);
  // Builds the default list first when there is none yet.
  std::unique_ptr<TReadResult> DecodeWithState(TBinaryBitmap& image);
  void Reset() override;
  void FreeReaders() { readers.reset(); }

  // The current list in trial order; null before the first Sethints.
  const std::vector<IReaderPtr>* Readers() const { return readers.get(); }

 private:
  std::unique_ptr<TReadResult> decodeWithReaders(
      TBinaryBitmap& image, const std::function<bool()>* matrixReaders = nullptr,
      const StandIn* standIn = nullptr);

  const THintDictionary* FHints = nullptr;
  std::unique_ptr<std::vector<IReaderPtr>> readers;
  std::vector<const TSymbology*> rows_;  // per reader of the list: the row that made it
};

}  // namespace quillon
