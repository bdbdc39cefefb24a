#pragma once

#include <vector>

#include "core/BitMatrix.h"
#include "core/DecodeHintType.h"
#include "core/LuminanceSource.h"
#include "pdf417/PDF417Detector.h"
#include "pdf417/PDF417Symbol.h"

namespace quillon::pdf417 {

// One MicroPDF417 symbol read from an image and decoded.
struct TMicroSymbol {
  int sizeIndex = -1;  // into kMicroSizes
  TDecodedSymbol decoded;
  // As it reads: first row's left and right end, last row's right and left end.
  TPoint corners[4];
};

// Finds and decodes MicroPDF417 symbols in a black matrix, mirrored or not, turned by a few
// degrees from a multiple of 90 (at any angle with everyAngle: lines every 7.5 degrees, a pixel
// at a time, several times the cost of rows and columns): a left row address pattern with
// the codeword after it (whose cluster its address fixes) met on rows and columns, chained
// into the symbol's left edge; the right edges' termination bars the same way. Lines across
// the edge read each row's address patterns and codewords; the addresses give rows, columns
// and the size, error correction settles what the size leaves open. At most maxSymbols,
// each once. Lines across the symbol also read the greyscale the matrix was made from (grey,
// may be null; of the matrix's size). Cost without a symbol: run lengths of every third row and
// column, a word at a time.
std::vector<TMicroSymbol> DetectMicroPDF417(const TBitMatrix& image, const TLuminanceSource* grey,
                                            int maxSymbols, bool everyAngle,
                                            const THintDictionary* hints);

}  // namespace quillon::pdf417
