#pragma once

#include <span>
#include <vector>

#include "core/BitArray.h"

namespace quillon {

// Where a grey profile across a linear symbol changes between bar and space, at a fraction of
// a sample: the crossing of the midpoint between the neighbouring local extremes, so glare and
// a lighting gradient along the line move no edge, or, beside a narrow element that blur kept
// from the full contrast, of the midpoint of that contrast. darkAfter: a bar begins there.
struct TBarEdge {
  float position;
  bool darkAfter;
};

// Fills edges with the edges of profile (previous content dropped). An extreme counts once
// the signal has turned from it by more than the larger of minSwing and a fraction of the
// recent swings, so the threshold follows the contrast along the line and pixel noise inside
// a bar or space makes no edge.
void FindBarEdges(std::span<const float> profile, float minSwing, std::vector<TBarEdge>& edges);

// Replaces the positions of edges (found in profile by FindBarEdges) by those the ink gives:
// each bar as wide as its darkness summed between the middles of the spaces beside it, over
// the contrast of the paper and the bars around it, and centred on that darkness. Where a
// bar or space is under two samples wide the midpoint crossings are off by a good part of a
// sample, while the ink of a camera's pixels still adds up to the bar's width.
void InkEdges(std::span<const float> profile, std::vector<TBarEdge>& edges);

// The width of the narrow runs between edges: a fifth of the runs of a symbol are at most
// one module wide. 0 with fewer than 3 edges.
float NarrowRunWidth(std::span<const TBarEdge> edges);

// Bits per sample that give runs of narrow samples about eight bits each (1 to 8, and no
// more than keep a row of count samples within maxBits).
int BarRowScale(float narrow, int count, int maxBits);

// A stretch of a line's edges where one symbol may lie: edges [first, last] between two runs
// wider than any element of a symbol, the samples [from, to) taking those runs in whole as
// its quiet zones (or reaching the line's ends).
struct TEdgeGroup {
  size_t first;
  size_t last;
  float from;
  float to;
};

// Fills groups with the stretches of edges (of a line of count samples) split at runs wider
// than gapWidth that hold at least minEdges edges each.
void GroupEdges(std::span<const TBarEdge> edges, int count, float gapWidth, int minEdges,
                std::vector<TEdgeGroup>& groups);

// row becomes the bit row of the samples [from, from + count) of a profile at scale bits a
// sample: black between an edge with darkAfter and the next edge, and before the first edge
// when that one starts a space. REQUIRES: edges in increasing position, alternating, within
// the samples; scale >= 1.
void FillBarRow(std::span<const TBarEdge> edges, float from, int count, int scale,
                TBitArray& row);

}  // namespace quillon
