#include "core/HybridBinarizer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillon {
namespace {

constexpr int kBlockSizePower = 3;
constexpr int kBlockSize = 1 << kBlockSizePower;
constexpr int kMinDynamicRange = 24;

int SubCount(int pixels) {
  return (pixels >> kBlockSizePower) + ((pixels & (kBlockSize - 1)) != 0 ? 1 : 0);
}

// The black point of every block, row-major subWidth x subHeight.
std::vector<int> calculateBlackPoints(const uint8_t* values, int subWidth, int subHeight,
                                      int width, int height) {
  std::vector<int> blackPoints(static_cast<size_t>(subWidth) * subHeight);
  for (int by = 0; by < subHeight; ++by) {
    const int yoffset = std::min(by << kBlockSizePower, height - kBlockSize);
    for (int bx = 0; bx < subWidth; ++bx) {
      const int xoffset = std::min(bx << kBlockSizePower, width - kBlockSize);
      int sum = 0;
      int min = 0xFF;
      int max = 0;
      const uint8_t* pixel = values + static_cast<size_t>(yoffset) * width + xoffset;
      for (int yy = 0; yy < kBlockSize; ++yy, pixel += width) {
        for (int xx = 0; xx < kBlockSize; ++xx) {
          const int v = pixel[xx];
          sum += v;
          min = std::min(min, v);
          max = std::max(max, v);
        }
        if (max - min > kMinDynamicRange) {
          // Contrast is established; the rest of the block only adds to the sum.
          for (++yy, pixel += width; yy < kBlockSize; ++yy, pixel += width)
            for (int xx = 0; xx < kBlockSize; ++xx) sum += pixel[xx];
          break;
        }
      }

      int average = sum >> (2 * kBlockSizePower);
      if (max - min <= kMinDynamicRange) {
        // A flat block: assume it is white unless its neighbours say the area is darker.
        average = min >> 1;
        if (by > 0 && bx > 0) {
          const int* above = &blackPoints[static_cast<size_t>(by - 1) * subWidth];
          const int* here = &blackPoints[static_cast<size_t>(by) * subWidth];
          const int neighbour = (above[bx] + 2 * here[bx - 1] + above[bx - 1]) >> 2;
          if (min < neighbour) average = neighbour;
        }
      }
      blackPoints[static_cast<size_t>(by) * subWidth + bx] = average;
    }
  }
  return blackPoints;
}

// Sets the bits of one image row whose pixel is at most its threshold, 32 pixels a word.
void thresholdRow(const uint8_t* pixels, const uint8_t* thresholds, int width, uint32_t* words) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 32 <= width; x += 32) {
    uint32_t bits = 0;
    for (int half = 0; half < 32; half += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x + half));
      const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(thresholds + x + half));
      const __m128i atMost = _mm_cmpeq_epi8(_mm_min_epu8(v, t), v);
      bits |= static_cast<uint32_t>(_mm_movemask_epi8(atMost)) << half;
    }
    words[x >> 5] |= bits;
  }
#endif
  for (; x < width; ++x)
    words[x >> 5] |= static_cast<uint32_t>(pixels[x] <= thresholds[x]) << (x & 31);
}

}  // namespace

std::unique_ptr<TBinarizer> THybridBinarizer::createBinarizer(
    std::shared_ptr<const TLuminanceSource> source) const {
  return std::make_unique<THybridBinarizer>(std::move(source));
}

std::unique_ptr<TBitMatrix> THybridBinarizer::BlackMatrix() {
  const TLuminanceSource& source = LuminanceSource();
  const int width = source.Width();
  const int height = source.Height();
  if (width < kMinimumDimension || height < kMinimumDimension) return nullptr;

  const auto luminances = source.Matrix();
  const uint8_t* values = luminances->data();
  const int subWidth = SubCount(width);
  const int subHeight = SubCount(height);
  const std::vector<int> blackPoints =
      calculateBlackPoints(values, subWidth, subHeight, width, height);

  auto matrix = std::make_unique<TBitMatrix>(width, height);
  // Per block row, the sums of five block rows per column; the 5 x 5 window is then five
  // of these columns. Where the last block column overlaps its neighbour, a pixel is black
  // if either block makes it black, that is when it is at most the larger threshold.
  std::vector<int> columnSums(subWidth);
  std::vector<uint8_t> thresholds(width);
  for (int by = 0; by < subHeight; ++by) {
    const int yoffset = std::min(by << kBlockSizePower, height - kBlockSize);
    const int cy = std::clamp(by, 2, subHeight - 3);
    std::fill(columnSums.begin(), columnSums.end(), 0);
    for (int z = -2; z <= 2; ++z) {
      const int* blackRow = &blackPoints[static_cast<size_t>(cy + z) * subWidth];
      for (int bx = 0; bx < subWidth; ++bx) columnSums[bx] += blackRow[bx];
    }
    std::fill(thresholds.begin(), thresholds.end(), 0);
    for (int bx = 0; bx < subWidth; ++bx) {
      const int xoffset = std::min(bx << kBlockSizePower, width - kBlockSize);
      const int cx = std::clamp(bx, 2, subWidth - 3);
      const int sum = columnSums[cx - 2] + columnSums[cx - 1] + columnSums[cx] +
                      columnSums[cx + 1] + columnSums[cx + 2];
      const auto threshold = static_cast<uint8_t>(sum / 25);
      for (int x = xoffset; x < xoffset + kBlockSize; ++x)
        thresholds[x] = std::max(thresholds[x], threshold);
    }
    // Rows of the last block row that overlap the one above are ORed in a second time.
    for (int y = yoffset; y < yoffset + kBlockSize; ++y)
      thresholdRow(values + static_cast<size_t>(y) * width, thresholds.data(), width,
                   matrix->rowWords(y));
  }
  return matrix;
}

}  // namespace quillon
