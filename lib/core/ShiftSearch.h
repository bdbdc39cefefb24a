#pragma once

#include "core/Geometry.h"

namespace quillon {

// The shift in module space, within half a module of `around`, at which score(shift) is
// highest: shifts a quarter of a module apart, then an eighth and a sixteenth about the best,
// each time the middle of those that score equally well. Readers that sample a grid measure
// with it where a region's modules really lie (score: how purely the shifted grid samples
// them). The last stage's best score goes to *best when given.
template <typename Score>
PointF BestShift(PointF around, const Score& score, int* best = nullptr) {
  PointF shift = around;
  int top = -1;
  for (double step : {0.25, 0.125, 0.0625}) {
    const PointF from = shift;
    const int reach = step == 0.25 ? 2 : 1;
    PointF sum{0, 0};
    int ties = 0;
    top = -1;
    for (int u = -reach; u <= reach; ++u)
      for (int v = -reach; v <= reach; ++v) {
        const PointF at = from + PointF{u * step, v * step};
        const int value = score(at);
        if (value > top) {
          top = value;
          sum = at;
          ties = 1;
        } else if (value == top) {
          sum = sum + at;
          ++ties;
        }
      }
    shift = (1.0 / ties) * sum;
  }
  if (best != nullptr) *best = top;
  return shift;
}

}  // namespace quillon
