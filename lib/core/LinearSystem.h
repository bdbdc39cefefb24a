#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace quillon {

// Solves the N x N system a x = b, given as its augmented rows [a | b], in place by
// elimination with partial pivoting: x ends in the last column. False when it is singular.
template <size_t N>
bool SolveLinearSystem(std::array<std::array<double, N + 1>, N>& a) {
  for (size_t col = 0; col < N; ++col) {
    size_t pivot = col;
    for (size_t r = col + 1; r < N; ++r)
      if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
    if (!(std::abs(a[pivot][col]) >= 1e-12)) return false;
    std::swap(a[col], a[pivot]);
    for (size_t r = 0; r < N; ++r) {
      if (r == col) continue;
      const double f = a[r][col] / a[col][col];
      if (f == 0) continue;
      for (size_t c = col; c <= N; ++c) a[r][c] -= f * a[col][c];
    }
  }
  for (size_t r = 0; r < N; ++r) a[r][N] /= a[r][r];
  return true;
}

}  // namespace quillon
