#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/BitMatrix.h"
#include "core/Geometry.h"

namespace quillon {

// Moves the module centres of a sampled grid to where the greyscale's edges show them, for
// symbols whose surface a plane map does not follow (curved, crumpled, a grid that drifts
// with blur): wherever two neighbouring modules differ, the grey crossing half-way between
// them marks their shared border, and each module is shifted by the mean of the border
// offsets measured within reach modules of it (a small reach follows creases, a large one
// the smooth bend of a curved surface and ignores a crease's pull). Each round follows a drift
// of up to about half a module.
//
// centres: dimension x dimension image positions, row by row, changed in place. grey: width x
// height bytes, row-major. False, with centres left as they are, when a centre leaves the
// image. REQUIRES: dimension >= 3, centres.size() == dimension * dimension, width, height > 0,
// reach >= 1.
bool FollowModuleEdges(const uint8_t* grey, int width, int height, int dimension,
                       std::vector<PointF>& centres, int rounds, int reach);

// A module grid read from a greyscale, each module dark when its grey lies below the mean of
// the modules within three of it, with the modules it cannot vouch for: their grey near that
// mean (less than a third of the neighbourhood's spread from it), saturated (glare) or off
// the image (read as light). Nothing when no centre at all is on the image.
struct GreyModules {
  TBitMatrix bits;
  TBitMatrix doubtful;
};
std::optional<GreyModules> SampleGreyModules(const uint8_t* grey, int width, int height,
                                             int dimension, const std::vector<PointF>& centres);

}  // namespace quillon
