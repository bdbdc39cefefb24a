#pragma once

#include <cstdint>

namespace quillon {

// Arithmetic right shift (floor division by 2^n), the one way the library shifts signed values.
// REQUIRES: 0 <= n <= 63.
constexpr int64_t signedShiftRight(int n, int64_t value) {
  return value >= 0 ? value >> n : ~(~value >> n);
}

}  // namespace quillon
