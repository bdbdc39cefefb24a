#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/PerspectiveTransform.h"
#include "core/RunComponents.h"

namespace quillon {

// A finder pattern found as nested shapes: a black core inside a white ring inside a black
// ring, whatever the turn, slant or module size of the symbol.
struct FinderShape {
  PointF centre;
  // The outer corners of the black ring, in turn (clockwise on screen).
  std::array<PointF, 4> corners;
  double moduleSize = 0;  // mean side of the ring / 7
};

// Every finder pattern among the components of image: a black core filling about 9/25 of the
// white ring around it, that ring's outline a quadrilateral, and a black ring around both;
// and, where the white ring is broken, a compact core that rays from its centre leave
// through white and black rings in proportion. Few candidates come from anything but finder
// patterns. At most limit of them, the nested shapes first, each kind in the components'
// order. REQUIRES: components are image's.
std::vector<FinderShape> FindFinderShapes(const TBitMatrix& image, const RunComponents& components,
                                          size_t limit = SIZE_MAX);

}  // namespace quillon
