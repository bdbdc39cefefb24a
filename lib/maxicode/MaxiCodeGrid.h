#pragma once

#include <cstdint>

namespace quillon {

// A MaxiCode symbol's modules: 33 rows of 30 hexagons, odd rows (counted from 0) offset half
// a module to the right, the bullseye at the centre; 144 codewords of six bits placed at
// fixed modules.
constexpr int kMaxiCodeRows = 33;
constexpr int kMaxiCodeColumns = 30;
constexpr int kMaxiCodeCodewords = 144;

// The codeword bit module (row, column) holds, as codeword * 6 + bit with bit 0 the least
// significant; -1 for a module that holds none (or one outside the grid).
int MaxiCodeModuleBit(int row, int column);

}  // namespace quillon
