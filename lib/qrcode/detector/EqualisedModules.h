#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Geometry.h"
#include "qrcode/detector/EdgeFollowingGrid.h"

namespace quillon {

// A module grid read from a greyscale blurred by up to about a module (defocus, motion):
// the grey at each module centre is modelled as a level plus a weighted sum of the module
// and its eight neighbours, dark or light, the weights fitted to the modules whose values
// the symbol fixes (finder, separator, timing and alignment patterns, the quiet zone); the
// other modules are then solved for, first as shares of dark (a fit with one best answer),
// then rounded and each changed while that explains the greys around it better. A blur that
// merges a lone module into its neighbours' grey, which no threshold separates, is undone as
// far as the fitted weights tell it. Modules whose two values explain the greys nearly as
// well are doubtful. Greys are squared first: blur mixes light, not its encoded grey.
//
// centres: dimension x dimension image positions, row by row. Nothing when a centre is out
// of the image's reach, the fitted weights do not tell dark from light, or they show no blur
// to undo (the module's own grey carries nearly all the contrast).
// REQUIRES: dimension 1 mod 4, 21 .. 177; width, height > 0.
std::optional<GreyModules> EqualiseModules(const uint8_t* grey, int width, int height,
                                           int dimension, const std::vector<PointF>& centres);

}  // namespace quillon
