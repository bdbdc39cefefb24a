#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/BitMatrix.h"
#include "core/Geometry.h"
#include "core/RunComponents.h"
#include "datamatrix/Decoder.h"

namespace quillon::datamatrix {

// A symbol found and read in a black matrix: its message and its four outer corners, from
// the corner of the two solid finder sides' far end of the left side (module-space top-left)
// clockwise as the symbol reads: top-left, top-right, bottom-right, bottom-left.
struct DetectedSymbol {
  DecodedSymbol decoded;
  std::array<PointF, 4> corners;
  bool mirrored = false;
};

// How far candidates got, for measuring the search's steps.
struct DetectorStats {
  int shapes = 0;      // dark shapes of a plausible size and fill
  int quads = 0;       // whose hull is nearly a quadrilateral
  int sides = 0;       // with four sides fitted at full resolution
  int finders = 0;     // with two solid neighbouring sides
  int grids = 0;       // with a sampled grid whose frame matches a size
  int decoded = 0;
  // Each candidate shape's centre and the last step it reached: 1 shape, 2 quadrilateral,
  // 3 sides, 4 finder, 5 grid, 6 decoded.
  std::vector<std::pair<PointF, int>> reached;
};

// What the search may spend and take.
struct DetectorOptions {
  bool all = true;                 // every symbol, else stop at the first read
  std::string defaultCharset;      // for bytes before any ECI (ISO-8859-1 when empty)
  DetectorStats* stats = nullptr;  // counted into when given
  // The greyscale the matrix was made from (width x height bytes, row-major), for a second
  // reading of grids the matrix spoils; null when there is none. greyInverted: the matrix
  // is the greyscale's light-on-dark reading.
  const uint8_t* grey = nullptr;
  int greyWidth = 0;
  int greyHeight = 0;
  bool greyInverted = false;
  // Also the shapes of the matrix eroded by a few pixels and of the matrix without its solid
  // dark patches, which part a symbol from lines and shadows touching it; a search for rarer
  // symbols (light on dark) may spare that cost.
  bool erodedShapes = true;
  // The run components of the image the matrix was made from, when the scan has them: a
  // search at full resolution takes its shapes from them instead of labelling the matrix
  // again (their black components; with componentsInverted, the matrix being that image
  // inverted, their white ones joined at corners). Null: the search labels the matrix.
  const RunComponents* components = nullptr;
  bool componentsInverted = false;
  // Also the shapes of dots joined (dot-peen marking), read from the matrix closed around
  // them: another labelling of the frame, for scans that may spend more (with erodedShapes).
  bool dottedShapes = false;
};

// Whether the search labels a matrix of this size at full resolution, where it can take the
// shapes of given run components (DetectorOptions::components); larger ones it reduces first.
bool LabelsFullResolution(int width, int height);

// Finds Data Matrix symbols at any angle, mirrored or with perspective: candidates are the
// connected dark shapes of a reduced copy of the matrix; each one's four sides are fitted at
// full resolution, the solid finder sides tell its orientation, the dashed timing sides its
// module counts (neighbouring sizes tried), and the grid is sampled and decoded. Symbols that
// overlap one already read are skipped.
std::vector<DetectedSymbol> DetectSymbols(const TBitMatrix& matrix, const DetectorOptions& options);

}  // namespace quillon::datamatrix
