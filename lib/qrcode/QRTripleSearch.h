#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/BitMatrix.h"
#include "core/DecodeHintType.h"
#include "core/ReadResult.h"

namespace quillon {

// How ReadQRByTriples searches a black matrix.
struct TQRTripleSearch {
  int rowStep = 1;           // rows scanned for finder candidates: every rowStep-th
  size_t maxAttempts = 8;    // triples located and decoded at most, best-fitting first
  bool all = false;          // every symbol, not just the first
};

// QR symbols in a black matrix, found by weighing every plausible triple of the confirmed
// finder candidates on the scanned rows, best-fitting first, rather than the one triple the
// readers' search settles on: a finder-like structure in the data that outnumbers a corner
// pattern in sightings then costs one more attempt instead of the symbol. A triple whose
// candidates a decoded symbol used is not tried again. Results as TQRCodeReader gives them;
// malformed symbol data is a symbol not found, never an error.
std::vector<std::unique_ptr<TReadResult>> ReadQRByTriples(const TBitMatrix& image,
                                                          const THintDictionary* hints,
                                                          const TQRTripleSearch& search);

}  // namespace quillon
