#pragma once

#include <span>
#include <vector>

#include "core/BitArray.h"

namespace quillon {

// Where a grey profile across a linear symbol changes between bar and space, at a fraction of
// a sample: the crossing of the midpoint between the neighbouring local extremes, so blur,
// glare and a lighting gradient along the line move no edge. darkAfter: a bar begins there.
struct TBarEdge {
  float position;
  bool darkAfter;
};

// Fills edges with the edges of profile (previous content dropped). An extreme counts once
// the signal has turned from it by more than the larger of minSwing and a fraction of the
// recent swings, so the threshold follows the contrast along the line and pixel noise inside
// a bar or space makes no edge.
void FindBarEdges(std::span<const float> profile, float minSwing, std::vector<TBarEdge>& edges);

// Bits per sample that give the narrow runs between edges about eight bits each (1 to 8,
// and no more than keep the row within maxBits for count samples).
int BarRowScale(std::span<const TBarEdge> edges, int count, int maxBits);

// row becomes the bit row of a profile of count samples at scale bits a sample: black
// between an edge with darkAfter and the next edge, and before the first edge when that one
// starts a space. REQUIRES: edges in increasing position, alternating; scale >= 1.
void FillBarRow(std::span<const TBarEdge> edges, int count, int scale, TBitArray& row);

}  // namespace quillon
