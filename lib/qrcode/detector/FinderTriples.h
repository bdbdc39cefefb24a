#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "qrcode/detector/FinderShapes.h"

namespace quillon {

// Three finder shapes that may be the corners of one symbol, as indices into the shapes.
struct FinderTriple {
  int topLeft;
  int topRight;
  int bottomLeft;
  double misfit;  // 0 for a square symbol seen straight on, larger the worse
};

// Every plausible triple, best first: the corner pattern's sides point at the other two, whose
// own sides point back, the legs about as long in modules, the module sizes alike. topRight
// and bottomLeft are chosen so that the symbol reads unmirrored. A shape may be in several
// triples; several symbols give several triples each.
std::vector<FinderTriple> GroupFinderTriples(std::span<const FinderShape> shapes);

// Two finder shapes that may be corners of one symbol whose third pattern was not found
// (torn, covered, lost in glare): side by side, each one's side along the line between
// them, or across the symbol, along each one's diagonal.
struct FinderPair {
  int first;
  int second;
  bool diagonal;
  double misfit;  // as a triple's
};

// The plausible pairs among the shapes not marked used, best first, at most limit.
// REQUIRES: used.size() == shapes.size().
std::vector<FinderPair> GroupFinderPairs(std::span<const FinderShape> shapes,
                                         const std::vector<bool>& used, size_t limit);

// A symbol's three finder patterns, top-left, top-right, bottom-left, unmirrored as in
// FinderTriple.
using FinderCorners = std::array<FinderShape, 3>;

// Where the third pattern of the pair's symbol may lie: on either side of the line between
// them, and for a side-by-side pair either one the corner. The predicted pattern is a copy of
// a found one moved along its own sides, so the symbol's timing patterns and format
// information, not the prediction, have to show where its modules are.
std::vector<FinderCorners> CompleteFinderPair(std::span<const FinderShape> shapes,
                                              const FinderPair& pair);

}  // namespace quillon
