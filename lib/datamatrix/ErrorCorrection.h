#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/ResultMetadataType.h"
#include "datamatrix/SymbolSize.h"

namespace quillon::datamatrix {

// The data codewords of a symbol, corrected: codewords are the size's TotalCodewords() as
// placed (blocks interleaved codeword by codeword, data before error correction); erasures:
// indexes into them of codewords known to be unreadable, which cost each block half what an
// error does, at most half its error correction. Empty when a block cannot be corrected,
// holds more erasures, or the count does not fit the size.
std::optional<TByteArray> CorrectCodewords(const std::vector<int>& codewords,
                                           const SymbolSize& size,
                                           std::span<const int> erasures = {});

}  // namespace quillon::datamatrix
