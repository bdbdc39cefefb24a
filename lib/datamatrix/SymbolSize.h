#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace quillon::datamatrix {

// One ECC 200 symbol size: its module grid, how the grid splits into data regions (each framed
// by its own finder and timing lines) and how its codewords split into Reed-Solomon blocks.
struct SymbolSize {
  int rows;            // modules, finder and timing lines included
  int columns;
  int regionRows;      // modules of one data region, without its frame
  int regionColumns;
  int dataCodewords;   // all blocks together
  int ecCodewords;     // all blocks together
  int blocks;          // interleaved blocks; the data codewords spread as evenly as they go

  int MappingRows() const { return rows / (regionRows + 2) * regionRows; }
  int MappingColumns() const { return columns / (regionColumns + 2) * regionColumns; }
  int TotalCodewords() const { return dataCodewords + ecCodewords; }
  // Data codewords of block `block`: the first blocks take one more when they do not divide.
  int BlockDataCodewords(int block) const {
    return dataCodewords / blocks + (block < dataCodewords % blocks ? 1 : 0);
  }
  int BlockEcCodewords() const { return ecCodewords / blocks; }
  // "16x16", rows first.
  std::string Name() const;
};

// Every size: the 24 squares, the 6 rectangles and the 18 rectangular extensions (DMRE), in
// the order the first two are listed by their standard.
std::span<const SymbolSize> AllSymbolSizes();
inline constexpr size_t kSymbolSizeCount = 48;

// The size with that many rows and columns, or null.
const SymbolSize* SymbolSizeOf(int rows, int columns);

}  // namespace quillon::datamatrix
