#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/BitMatrix.h"
#include "core/Geometry.h"

namespace quillon {

// What a bullseye looks like along any line through its centre: a centre run of one colour,
// then `rings` runs of alternating colour and like width on each side, then an outer run
// that may run on into whatever surrounds it. Aztec symbols: a dark centre as wide as a
// ring, three rings (the square rings of a compact symbol; a full one has two more).
// MaxiCode: a light centre about half as wide again as a ring, four rings.
struct BullseyeShape {
  bool darkCentre = true;
  double centreWidth = 1;  // the centre run's width over a ring's
  int rings = 3;
  bool eitherCentre = false;  // the centre of either colour: light-on-dark symbols too
};

// A bullseye found in a black matrix: its centre, the mean width of its rings in pixels, and
// how many further rings of that width all four lines crossed beyond the shape's (up to 3).
struct Bullseye {
  PointF centre;
  double ringWidth = 0;
  int moreRings = 0;
  bool darkCentre = true;
};

// Bullseyes of shape in image, each seen along a row, the column through its centre and both
// diagonals; at most `limit`, those with the most further rings first, then those seen along
// the most rows, none closer to another than its rings' reach. Cheap when there are none: one
// pass over the runs of every row (of every second or third row of images over 1600 or 2400
// rows high), where lines of one-pixel runs (pixel noise) fit no shape and a region whose
// row matches keep failing on the other lines stops being checked.
std::vector<Bullseye> FindBullseyes(const TBitMatrix& image, const BullseyeShape& shape, int limit);

// A shape to look for and how many of its bullseyes to keep at most.
struct BullseyeQuery {
  BullseyeShape shape;
  int limit = 0;
};

// The bullseyes of several shapes from one pass over the runs of every row: [i] is what
// FindBullseyes(image, queries[i].shape, queries[i].limit) gives.
std::vector<std::vector<Bullseye>> FindBullseyes(const TBitMatrix& image,
                                                 std::span<const BullseyeQuery> queries);

// Where the rays from a bullseye's centre cross the boundaries between its rings: [k][i] is
// where ray i (at i / rays of a turn from the image's x axis, clockwise) leaves run k (run 0
// the centre), found by half-pixel steps with runs under a third of a ring taken for specks
// and passed over; nothing where the ray leaves the image or runs on for more than three
// rings first.
std::vector<std::vector<std::optional<PointF>>> RingBoundaries(const TBitMatrix& image,
                                                               const Bullseye& eye,
                                                               int boundaries, int rays);

}  // namespace quillon
