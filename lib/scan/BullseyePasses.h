#pragma once

#include <memory>
#include <optional>

#include "core/BarcodeFormat.h"
#include "core/ReadResult.h"
#include "scan/ScanState.h"

namespace quillon {

// The bullseye symbologies' readings of the scan's hybrid matrix.

// The readers' path's reading with the Aztec or MaxiCode reader (readerFormat: the format of
// the reader's row): its first symbol (null: none). In an every-symbol scan the one search for
// every symbol of its kind, whose others it keeps for that kind's pass. nullopt for other
// readers.
std::optional<std::unique_ptr<TReadResult>> ReadBullseyeFirst(TScanState& state,
                                                              TBarcodeFormat readerFormat);
// Every Aztec symbol, when every symbol is wanted: the readers' path stops at the first (or
// left the others of its search here).
void ScanAztecAll(TScanState& state);
// Every MaxiCode symbol, when every symbol is wanted; as ScanAztecAll.
void ScanMaxiCodeAll(TScanState& state);

}  // namespace quillon
