#pragma once

#include <optional>
#include <string>

#include "core/BitMatrix.h"
#include "datamatrix/DecodedContent.h"
#include "datamatrix/SymbolSize.h"

namespace quillon::datamatrix {

// One symbol read from its module grid.
struct DecodedSymbol {
  DecodedContent content;
  TByteArray dataCodewords;  // after error correction
  const SymbolSize* size = nullptr;
};

// Reads a module grid of a symbol (size.columns x size.rows, set = dark, the finder's solid
// sides at the left and bottom): codewords, error correction, encodation. Empty when the
// codewords do not correct or the message is malformed. unsure: when given (the grid's
// size), modules that could not be told, whose codewords are corrected as erasures.
// REQUIRES: the grid has the size's dimensions.
std::optional<DecodedSymbol> DecodeModules(const TBitMatrix& modules, const SymbolSize& size,
                                           const std::string& defaultCharset = {},
                                           const TBitMatrix* unsure = nullptr);

}  // namespace quillon::datamatrix
