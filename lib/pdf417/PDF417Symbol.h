#pragma once

#include <optional>
#include <vector>

#include "pdf417/PDF417Message.h"

namespace quillon::pdf417 {

// A symbol's message with what error correction did to get it.
struct TDecodedSymbol {
  TMessage message;
  int corrected = 0;  // codewords corrected, erasures included
  int erasures = 0;
};

// Corrects and decodes the codewords of a PDF417 symbol, row by row, the 2^(ecLevel+1)
// error-correction codewords last; a value of -1 is an erasure (a codeword not read). Empty
// when error correction fails or would leave fewer than two error-correction codewords unused
// (one where there are under 8), the length codeword is out of range or the data are
// malformed.
std::optional<TDecodedSymbol> DecodePDF417(std::vector<int> codewords, int ecLevel,
                                           const THintDictionary* hints);

// The same for a MicroPDF417 symbol of the given size (an index into kMicroSizes), with two
// error-correction codewords kept unused.
std::optional<TDecodedSymbol> DecodeMicroPDF417(std::vector<int> codewords, int sizeIndex,
                                                const THintDictionary* hints);

}  // namespace quillon::pdf417
