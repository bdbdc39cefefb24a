#pragma once

#include <memory>
#include <vector>

#include "core/BitMatrix.h"
#include "core/Reader.h"

namespace quillon {

// The Aztec symbols of a black matrix as AZTEC results: the text, the content bytes as one
// byte segment (binary payloads byte for byte), the corrected data codewords as raw bytes,
// the corners clockwise from the symbol's top-left, the check words' share as the error
// correction level, structured append and the symbol's shape in AZTEC_EXTRA_METADATA. all:
// every symbol, else at most the first. Raises nothing for malformed symbols.
std::vector<std::unique_ptr<TReadResult>> ReadAztecResults(const TBitMatrix& image, bool all);

// The first Aztec symbol of the image's black matrix. Keeps no state.
class AztecReader : public IReader {
 public:
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) override { return Decode(image, nullptr); }
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image, const THintDictionary* hints) override;
  void Reset() override {}
};

}  // namespace quillon
