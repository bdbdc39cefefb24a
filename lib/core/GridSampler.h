#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/BitMatrix.h"
#include "core/Geometry.h"
#include "core/PerspectiveTransform.h"

namespace quillon {

// Reads a symbol's module grid from an image, for every symbology: module (x, y) of a
// dimensionX x dimensionY grid is sampled at its centre, module-space point (x + 0.5, y + 0.5)
// mapped through a transform, or at an image position the caller placed itself.
//
// Bounds, the same for every function here: a point up to one pixel outside the image (in
// [-1, width + 1) x [-1, height + 1)) is read from the nearest border pixel, since a map fitted
// to a symbol that touches the image's edge puts its outer module centres just beyond it; a
// point further out, or one that is not a number, fails the whole grid (null). No read ever
// leaves the image. Each call allocates its own arrays; nothing is shared between calls.

// The pixel under image point p (set = dark); nothing when p is out of reach.
std::optional<bool> pixelAt(const TBitMatrix& image, PointF p);
// The grey value at image point p, interpolated between the four nearest pixel centres of a
// width x height greyscale (row-major bytes); nothing when p is out of reach.
// REQUIRES: width, height > 0.
std::optional<double> greyAt(const uint8_t* grey, int width, int height, PointF p);

// Image positions of every module's centre through transform, row by row.
std::vector<PointF> moduleCentres(const TPerspectiveTransform& transform, int dimensionX,
                                  int dimensionY);

// The grid, one pixel at each module's centre; null when a dimension is not positive or a
// centre is out of reach. REQUIRES (second form): centres.size() == dimensionX * dimensionY,
// row by row.
std::unique_ptr<TBitMatrix> sampleModules(const TBitMatrix& image, int dimensionX,
                                          int dimensionY, const TPerspectiveTransform& transform);
std::unique_ptr<TBitMatrix> sampleModules(const TBitMatrix& image, int dimensionX,
                                          int dimensionY, std::span<const PointF> centres);

// The grid from nine points per module, a 3 x 3 lattice a third of a module apart about its
// centre, each module dark when at least five are: a second reading that a speck, a thin line
// or an edge landing on the centre point does not decide. Lattice points out of reach count
// as light; null when a dimension is not positive or a module centre is out of reach.
std::unique_ptr<TBitMatrix> sampleModulesByVote(const TBitMatrix& image, int dimensionX,
                                                int dimensionY,
                                                const TPerspectiveTransform& transform);

// The grid from a greyscale of the image (width x height bytes, row-major): each module's grey
// at its centre, interpolated, against the mean of the modules within three of it, so blur
// and uneven light that spoil a black matrix of small modules matter less. Null when a
// dimension is not positive or a centre is out of reach.
// REQUIRES: width, height > 0; centres.size() == dimensionX * dimensionY, row by row.
std::unique_ptr<TBitMatrix> sampleModulesFromGrey(const uint8_t* grey, int width, int height,
                                                  int dimensionX, int dimensionY,
                                                  std::span<const PointF> centres);

}  // namespace quillon
