#pragma once

#include <cstdint>
#include <vector>

#include "core/Geometry.h"

namespace quillon {

// Moves the module centres of a sampled grid to where the greyscale's edges show them, for
// symbols whose surface a plane map does not follow (curved, crumpled, a grid that drifts
// with blur): wherever two neighbouring modules differ, the grey crossing half-way between
// them marks their shared border, and each module is shifted by the mean of the border
// offsets measured within a few modules of it. A few rounds follow a drift of up to about
// half a module per round.
//
// centres: dimension x dimension image positions, row by row, changed in place. grey: width x
// height bytes, row-major. False, with centres left as they are, when a centre leaves the
// image. REQUIRES: dimension >= 3, centres.size() == dimension * dimension, width, height > 0.
bool FollowModuleEdges(const uint8_t* grey, int width, int height, int dimension,
                       std::vector<PointF>& centres, int rounds);

}  // namespace quillon
