#pragma once

#include <algorithm>
#include <cstdlib>

namespace quillon {

// Visits every module of a QR symbol of dimension n that its three finder patterns with their
// separators and its two timing patterns fix, as visit(x, y, dark): the finder patterns first,
// row by row, then the timing patterns; separator modules outside the grid are skipped.
template <typename Visit>
void ForEachFinderAndTimingModule(int n, Visit&& visit) {
  const int corners[3][2] = {{0, 0}, {n - 7, 0}, {0, n - 7}};
  for (const auto& corner : corners)
    for (int y = -1; y <= 7; ++y)
      for (int x = -1; x <= 7; ++x) {
        const int px = corner[0] + x, py = corner[1] + y;
        if (px < 0 || py < 0 || px >= n || py >= n) continue;
        const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
        visit(px, py, ring != 2 && ring != 4);
      }
  for (int k = 8; k < n - 8; ++k) {
    visit(k, 6, k % 2 == 0);
    visit(6, k, k % 2 == 0);
  }
}

}  // namespace quillon
