#pragma once

#include <optional>
#include <string>

#include "core/BitMatrix.h"

namespace quillon::test {

// Module grids of Data Matrix symbols made by the independent encoders, set = dark, without
// quiet zones. Each fails the test and returns nothing when the encoder refuses.

// zint's module dump for its options (e.g. "--vers=5 --gs1") and data (quoted here).
std::optional<TBitMatrix> ZintDataMatrix(const std::string& args, const std::string& data);
// dmtxwrite's preview for its options (e.g. "-e c -s 16x16"), data given on its input.
std::optional<TBitMatrix> DmtxwriteDataMatrix(const std::string& args, const std::string& data);
// iec16022's text output for its options (e.g. "-e CCCTTT"), data given on its input.
std::optional<TBitMatrix> Iec16022DataMatrix(const std::string& args, const std::string& data);

}  // namespace quillon::test

#include <array>

#include "support/TestImages.h"

namespace quillon::test {

// A module grid drawn into a width x height grey image with its outer corners (module-space
// (0, 0), (columns, 0), (columns, rows), (0, rows)) at the given image points, antialiased
// with 4 x 4 samples a pixel; dark 0 on light 255, or the reverse when inverted.
TTestImage RenderGrid(const TBitMatrix& grid, const std::array<std::array<double, 2>, 4>& corners,
                      int width, int height, bool inverted = false);

// Corners of a grid of columns x rows at `module` pixels a module, turned by degrees about
// the centre of a canvas that holds it with 4 modules all round (its side into canvasSide);
// perspective > 0 narrows the far side by that share; mirrored swaps left and right.
std::array<std::array<double, 2>, 4> PlaceGrid(int columns, int rows, double module,
                                               double degrees, double perspective, bool mirrored,
                                               int* canvasSide);

// How a test photographs a grid: pixels a module, turn (degrees), perspective (see PlaceGrid),
// mirror, light on dark, box blur radius and uniform noise amplitude.
struct GridShot {
  double module = 3;
  double degrees = 0;
  double perspective = 0;
  bool mirrored = false;
  bool inverted = false;
  int blur = 0;
  int noise = 0;
};

// The grid drawn on a canvas that holds it with 4 modules all round, as the shot says; noise
// reproducible from seed.
TTestImage ShootGrid(const TBitMatrix& grid, const GridShot& shot, unsigned seed = 7);

}  // namespace quillon::test
