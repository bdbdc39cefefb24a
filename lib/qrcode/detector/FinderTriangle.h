#pragma once

namespace quillon {

// The one test both finder searches put to a leg of a finder triangle, the line from the
// corner pattern's centre to another pattern's centre, counted in modules. The centres of a
// symbol's finder patterns lie dimension - 7 modules apart: 14 in version 1 up to 170 in
// version 40. Each search adds what it alone can measure: the row scan the corner's angle,
// the shape search the patterns' sides along the legs.
//
// Measured on version 1 symbols (legs of 14) turned 0, 30 and 45 degrees and tilted away by
// up to 75 degrees: the shape search, which takes the module size along the leg, counts
// 13.3 to 14.1; the row scan, whose module size comes across the rows, counts less as the
// tilt foreshortens a leg, but its corner and leg-ratio tests pass only triangles whose
// shorter leg is still 13 or more. 11 leaves two modules for a module size measured too
// large (blur, a coarse binarization) and refuses the smaller triangles of finder-like
// structures in a symbol's data.
inline constexpr double kMinFinderLegModules = 11;
// Version 40's 170 with a module size measured up to a tenth too small.
inline constexpr double kMaxFinderLegModules = 190;

// True when a leg of this many modules can join two finder patterns of one symbol; false for
// NaN.
inline bool IsFinderLeg(double modules) {
  return modules >= kMinFinderLegModules && modules <= kMaxFinderLegModules;
}

}  // namespace quillon
