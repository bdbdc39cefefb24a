/*
 * Shrinks a greyscale image by averaging square blocks of pixels into single pixels. The factor
 * and the floored output size are checked first. A factor of 2 then goes one pair of input rows at
 * a time through halveRows, while other factors add each block into a 32-bit sum per output
 * column. Both paths round to the nearest value with halves going up.
 */
#include "core/DownscaledLuminance.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/RGBLuminanceSource.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillon {
namespace {

// One output row of a halving from two input rows: the mean of each 2 x 2 block, rounded up.
void halveRows(const uint8_t* upper, const uint8_t* lower, int width, uint8_t* out) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi16(0x00FF);
  const __m128i two = _mm_set1_epi16(2);
  // Sixteen output pixels consume 32 bytes of each input row, so this bound keeps the loads within
  // the 2 * width bytes that are averaged.
  for (; x + 16 <= width; x += 16) {
    const auto load = [](const uint8_t* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    __m128i sums[2];
    for (int half = 0; half < 2; ++half) {
      const __m128i a = load(upper + 2 * x + 16 * half);
      const __m128i b = load(lower + 2 * x + 16 * half);
      // Each 16-bit lane holds one horizontal pair: the mask keeps its left byte and the shift
      // brings down its right one. Four bytes add up to at most 1020, so the lane cannot overflow.
      // For 10, 11, 12 and 12 the result is (45 + 2) >> 2 = 11.
      const __m128i pairs =
          _mm_add_epi16(_mm_add_epi16(_mm_and_si128(a, low), _mm_srli_epi16(a, 8)),
                        _mm_add_epi16(_mm_and_si128(b, low), _mm_srli_epi16(b, 8)));
      sums[half] = _mm_srli_epi16(_mm_add_epi16(pairs, two), 2);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(sums[0], sums[1]));
  }
#endif
  // Finishes the columns left over from the vector loop, or does the whole row without SSE2; the
  // arithmetic is the same, so the output does not depend on the build.
  for (; x < width; ++x)
    out[x] = static_cast<uint8_t>(
        (upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1] + 2) >> 2);
}

}  // namespace

std::shared_ptr<TLuminanceSource> DownscaleLuminance(const TLuminanceSource& source, int factor) {
  // Must come before the divisions below, which a factor of 0 would break.
  if (factor < 1) return nullptr;
  const int width = source.Width() / factor;
  const int height = source.Height() / factor;
  if (width < 1 || height < 1) return nullptr;
  const std::shared_ptr<const TLuminances> pixels = source.Matrix();
  const uint8_t* values = pixels->data();
  // Rows are stepped by the full source width, not width * factor: at factor 3 a source 7 pixels
  // wide gives 2 columns, and the seventh pixel of each row is skipped.
  const size_t stride = static_cast<size_t>(source.Width());
  auto shrunk = std::make_shared<TLuminances>(static_cast<size_t>(width) * height);
  if (factor == 2) {
    for (int y = 0; y < height; ++y)
      halveRows(values + 2 * static_cast<size_t>(y) * stride,
                values + (2 * static_cast<size_t>(y) + 1) * stride, width,
                shrunk->data() + static_cast<size_t>(y) * width);
    return std::make_shared<TRGBLuminanceSource>(std::move(shrunk), width, height);
  }
  std::vector<uint32_t> sums(width);
  const uint32_t area = static_cast<uint32_t>(factor) * factor;
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0u);
    for (int dy = 0; dy < factor; ++dy) {
      const uint8_t* row = values + (static_cast<size_t>(y) * factor + dy) * stride;
      for (int x = 0; x < width; ++x)
        for (int dx = 0; dx < factor; ++dx) sums[x] += row[x * factor + dx];
    }
    uint8_t* out = shrunk->data() + static_cast<size_t>(y) * width;
    // Adding half the area rounds to nearest: at factor 3 a block sum of 40 gives 44 / 9 = 4, and
    // 41 gives 45 / 9 = 5.
    for (int x = 0; x < width; ++x) out[x] = static_cast<uint8_t>((sums[x] + area / 2) / area);
  }
  return std::make_shared<TRGBLuminanceSource>(std::move(shrunk), width, height);
}

}  // namespace quillon
