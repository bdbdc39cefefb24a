/*
 * Compares a row of pixels with its thresholds, 32 at a time where SSE2 exists.
 */
#include "core/ThresholdRow.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillon {

void ThresholdRow(const uint8_t* pixels, const uint8_t* thresholds, int width, uint32_t* words) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 32 <= width; x += 32) {
    uint32_t bits = 0;
    for (int half = 0; half < 32; half += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x + half));
      const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(thresholds + x + half));
      // SSE2 has no unsigned byte "at most", but min(v, t) equals v exactly when v <= t: 200
      // against 100 gives 100, so no bit.
      const __m128i atMost = _mm_cmpeq_epi8(_mm_min_epu8(v, t), v);
      bits |= static_cast<uint32_t>(_mm_movemask_epi8(atMost)) << half;
    }
    words[x >> 5] |= bits;
  }
#endif
  // Takes what the blocks left: x 64 to 69 for width 70.
  for (; x < width; ++x)
    words[x >> 5] |= static_cast<uint32_t>(pixels[x] <= thresholds[x]) << (x & 31);
}

}  // namespace quillon
