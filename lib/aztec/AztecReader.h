#pragma once

#include <memory>
#include <vector>

#include "core/BitMatrix.h"
#include "core/Bullseye.h"
#include "core/LuminanceSource.h"
#include "core/ReadResult.h"
#include "core/Reader.h"

namespace quillon {

// The Aztec symbols of a black matrix as AZTEC results: the text, the content bytes as one
// byte segment (binary payloads byte for byte), the corrected data codewords as raw bytes,
// the corners clockwise from the symbol's top-left (as points and position), the identifier
// ]z0 .. ]zC, the layers ("5 full", "2 compact", "rune") as version, the check words' share
// ("23%") as error-correction level, structured append (index, count, message id), GS1, ECI,
// reader initialisation, and the symbol's shape in words in AZTEC_EXTRA_METADATA. all: every
// symbol, else at most the first; grey as for ReadAztecSymbols. Raises nothing for malformed
// symbols.
std::vector<std::unique_ptr<TReadResult>> ReadAztecResults(const TBitMatrix& image, bool all,
                                                           const TLuminanceSource* grey = nullptr,
                                                           const std::vector<Bullseye>* eyes = nullptr);

// The bullseye shape Aztec symbols are searched by, and how many candidates are tried: a
// caller that searches for other shapes too may find them all at once and pass them as eyes.
BullseyeQuery AztecBullseyes();

// The first Aztec symbol of a bitmap's black matrix, read with its greyscale. Keeps no state.
class TAztecReader : public IReader {
 public:
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) override { return Decode(image, nullptr); }
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image, const THintDictionary* hints) override;
  void Reset() override {}
};

}  // namespace quillon
