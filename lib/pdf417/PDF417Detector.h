#pragma once

#include <vector>

#include "core/BitMatrix.h"
#include "core/LuminanceSource.h"

namespace quillon::pdf417 {

struct TPoint {
  float x = 0;
  float y = 0;
};

// The codewords of one PDF417 symbol as read from an image, before error correction.
struct TSymbolReading {
  int rows = 0;
  int columns = 0;      // data columns
  int ecLevel = 0;
  bool compact = false;  // no right row indicator was read
  std::vector<int> codewords;  // rows * columns, row by row; -1 where no scan line agreed
  // The data's corners, as it reads: first row by the start pattern, first row by the stop
  // pattern, last row by the stop pattern, last row by the start pattern.
  TPoint corners[4];
};

// Finds PDF417 symbols in a black matrix at any angle, mirrored or not: start and stop
// patterns on rows and columns, their edges fitted as lines, scan lines drawn between them
// (or away from a start pattern alone, for compact symbols) and every codeword each line
// reads placed in the grid by its cluster and the row indicators. Returns the candidates
// best first; at most maxSymbols. Rows and columns find every symbol whose start pattern a
// row or column crosses whole (all but short symbols near 45 degrees); everyAngle adds the
// diagonals. Lines also read the greyscale the matrix was made from (grey, may be null; of
// the matrix's size), for codewords the matrix lost. Cost without a symbol: run lengths of
// every second row and column, a word at a time, and the diagonals' pixel by pixel.
std::vector<TSymbolReading> DetectPDF417(const TBitMatrix& image, const TLuminanceSource* grey,
                                         int maxSymbols, bool everyAngle);

}  // namespace quillon::pdf417
