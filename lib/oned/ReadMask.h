#pragma once

#include <span>
#include <vector>

#include "core/LineSampler.h"

namespace quillon {

// A symbol's area: a rectangle about (x, y), halfLength along the unit reading direction
// (ux, uy) and halfHeight along its bars.
struct TSymbolArea {
  float x = 0;
  float y = 0;
  float ux = 1;
  float uy = 0;
  float halfLength = 0;
  float halfHeight = 0;
};

// The areas of an image taken by symbols already read. A line sampled through them reads
// flat paper there, so its readers look past a symbol to the ones beside it and no line
// spends time reading it again. Serves one scan.
class TReadMask {
 public:
  void Add(const TSymbolArea& area) { areas_.push_back(area); }
  bool Empty() const { return areas_.empty(); }
  // True when (x, y) lies in an area.
  bool Covers(float x, float y) const;
  // Gives the samples of profile (sampled along line, one a point) that lie in an area the
  // value of the lighter sample beside that stretch. REQUIRES: profile.size() == line.count.
  void Flatten(const TImageLine& line, std::span<float> profile) const;

 private:
  std::vector<TSymbolArea> areas_;
};

}  // namespace quillon
