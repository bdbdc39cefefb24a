#pragma once

#include <cstdint>

namespace quillon {

// Arithmetic right shift (floor division by 2^n), the one way the library shifts signed values.
// REQUIRES: 0 <= n <= 63.
constexpr int64_t signedShiftRight(int n, int64_t value) {
  return value >= 0 ? value >> n : ~(~value >> n);
}

// Set bits of v, inline: a build for any x86-64 has no population-count instruction, and
// std::popcount there is a library call.
constexpr int bitCount(uint32_t v) {
  v = v - ((v >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  return static_cast<int>((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

}  // namespace quillon
