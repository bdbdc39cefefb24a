#pragma once

#include <memory>
#include <vector>

#include "core/LuminanceSource.h"
#include "core/RunComponents.h"
#include "core/Reader.h"

namespace quillon {

// Reads Data Matrix (ECC 200) symbols in a black matrix: results of format DATA_MATRIX with
// the four outer corners clockwise from the symbol's top-left, the data codewords as raw
// bytes, structured append and the symbology identifier in the metadata. Keeps no state.
class TDataMatrixReader : public IReader {
 public:
  explicit TDataMatrixReader(const THintDictionary* hints = nullptr) : hints_(hints) {}

  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) override;
  // The first symbol read in the image's black matrix, or null.
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image, const THintDictionary* hints) override;
  void Reset() override {}

 private:
  const THintDictionary* hints_;
};

// Every symbol in matrix (only the first unless all); hints may be null. grey, when given,
// is the greyscale the matrix was made from (inverted: the matrix reads it light on dark).
// components, when given, are the run components of the greyscale's black matrix (matrix
// itself, or its inverse when inverted), whose shapes the search then takes as its own.
std::vector<std::unique_ptr<TReadResult>> ReadDataMatrixSymbols(
    const TBitMatrix& matrix, const THintDictionary* hints, bool all,
    const TLuminanceSource* grey = nullptr, bool inverted = false,
    const RunComponents* components = nullptr);

}  // namespace quillon
