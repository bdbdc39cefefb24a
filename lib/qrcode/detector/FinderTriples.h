#pragma once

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

}  // namespace quillon
