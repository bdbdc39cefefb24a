#pragma once

#include <optional>
#include <vector>

#include "core/ResultMetadataType.h"
#include "datamatrix/SymbolSize.h"

namespace quillon::datamatrix {

// The data codewords of a symbol, corrected: codewords are the size's TotalCodewords() as
// placed (blocks interleaved codeword by codeword, data before error correction). Empty when
// a block cannot be corrected or the count does not fit the size.
std::optional<TByteArray> CorrectCodewords(const std::vector<int>& codewords,
                                           const SymbolSize& size);

}  // namespace quillon::datamatrix
