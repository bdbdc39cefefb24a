#pragma once

#include <memory>
#include <optional>

#include "core/Reader.h"
#include "scan/ScanState.h"

namespace quillon {

// The readers' path's reading with the Data Matrix reader (readerFormat: the format of the
// reader's row), with the scan's shared shapes: its first symbol (null: none). In an
// every-symbol scan the one search for every symbol of the readers' black matrix, whose others
// it keeps for ScanDataMatrixAll. nullopt for other readers.
std::optional<std::unique_ptr<TReadResult>> ReadDataMatrixFirst(TScanState& state,
                                                                TBarcodeFormat readerFormat);
// Data Matrix symbols of the readers' own black matrix, every one of them: the readers' path
// stops at the first (or left the others of its search here). Runs only when every symbol is
// wanted.
void ScanDataMatrixAll(TScanState& state);
// Light-on-dark Data Matrix symbols, in the inverted hybrid matrix.
void ScanDataMatrixInverted(TScanState& state);

}  // namespace quillon
