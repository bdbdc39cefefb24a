#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/BitMatrix.h"
#include "datamatrix/SymbolSize.h"

namespace quillon::datamatrix {

// Where the bits of each codeword sit in a symbol: the standard's diagonal placement in the
// mapping matrix, spread over the data regions. Entry 8 * k + b is the module of codeword k's
// bit b (0: most significant) as row * size.columns + column of the whole symbol. Built
// once per size and shared.
std::span<const uint32_t> CodewordModules(const SymbolSize& size);

// The codewords of a symbol's module grid (size.columns x size.rows, set = dark), in
// placement order, interleaved as they are stored. REQUIRES: the grid has the size's
// dimensions.
std::vector<int> ReadCodewords(const TBitMatrix& modules, const SymbolSize& size);

// The share (0..1) of the finder and timing modules of every data region that the grid has
// right: how much a sampled grid looks like a symbol of that size.
float FrameMatch(const TBitMatrix& modules, const SymbolSize& size);

// Whether the module at row, column of a symbol of that size belongs to a region's frame,
// and if so whether it is dark.
bool IsFrameModule(const SymbolSize& size, int row, int column, bool& dark);

}  // namespace quillon::datamatrix
