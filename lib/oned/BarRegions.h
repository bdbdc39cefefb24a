#pragma once

#include <vector>

#include "core/LineSampler.h"

namespace quillon {

// A patch of an image that looks like the bars of a linear symbol: many parallel edges of
// alternating sign, their gradients pointing one way (dx, dy), a unit vector across the bars.
struct TBarRegion {
  float x = 0;  // centre
  float y = 0;
  float dx = 1;
  float dy = 0;
  float halfAlong = 0;   // half the extent across the bars, in pixels
  float halfAcross = 0;  // half the extent along the bars
  int blocks = 0;        // analysis blocks in the patch, a measure of its size
  int blockSize = 0;     // their side in pixels
};

// The bar regions of image, largest first. Measures the gradients on a grid of square blocks
// (a thirtieth of the image's smaller side, at least 12 pixels) from every pixel of every
// few rows, and joins neighbouring blocks of one orientation; costs a fraction of a pass over
// the image.
std::vector<TBarRegion> FindBarRegions(const TGreyView& image);

}  // namespace quillon
