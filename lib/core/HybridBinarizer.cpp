#include "core/HybridBinarizer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Bands.h"
#include "core/ThresholdRow.h"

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

// Sum, minimum and maximum of the kBlockSize x kBlockSize block at pixel (rows width apart).
void blockStatistics(const uint8_t* pixel, int width, int& sum, int& min, int& max) {
#if defined(__SSE2__)
  static_assert(kBlockSize == 8, "one 64-bit load per block row");
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;
  __m128i low = _mm_set1_epi8(static_cast<char>(0xFF));
  __m128i high = zero;
  for (int yy = 0; yy < kBlockSize; ++yy, pixel += width) {
    const __m128i row = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(row, zero));
    low = _mm_min_epu8(low, row);
    high = _mm_max_epu8(high, row);
  }
  // The eight bytes of the lower lane folded onto the first; what the shifts bring in from
  // above reaches only bytes that are not read again.
  for (int bits = 32; bits >= 8; bits >>= 1) {
    low = _mm_min_epu8(low, _mm_srli_epi64(low, bits));
    high = _mm_max_epu8(high, _mm_srli_epi64(high, bits));
  }
  sum = _mm_cvtsi128_si32(sums);
  min = _mm_cvtsi128_si32(low) & 0xFF;
  max = _mm_cvtsi128_si32(high) & 0xFF;
#else
  for (int yy = 0; yy < kBlockSize; ++yy, pixel += width)
    for (int xx = 0; xx < kBlockSize; ++xx) {
      const int v = pixel[xx];
      sum += v;
      min = std::min(min, v);
      max = std::max(max, v);
    }
#endif
}

// Block rows of a band at the least: fewer would cost more in threads than they save.
constexpr int kMinBandBlocks = 16;

// Each block's average of the block rows [byBegin, byEnd), or for a flat block -1 - its
// minimum, which the black points resolve; blocks do not depend on one another here.
void blockAverages(const uint8_t* values, int subWidth, int width, int height, int byBegin,
                   int byEnd, int* averages) {
  for (int by = byBegin; by < byEnd; ++by) {
    const int yoffset = std::min(by << kBlockSizePower, height - kBlockSize);
    for (int bx = 0; bx < subWidth; ++bx) {
      const int xoffset = std::min(bx << kBlockSizePower, width - kBlockSize);
      int sum = 0;
      int min = 0xFF;
      int max = 0;
      const uint8_t* pixel = values + static_cast<size_t>(yoffset) * width + xoffset;
      blockStatistics(pixel, width, sum, min, max);
      averages[static_cast<size_t>(by) * subWidth + bx] =
          max - min <= kMinDynamicRange ? -1 - min : sum >> (2 * kBlockSizePower);
    }
  }
}

// The black point of every block, row-major subWidth x subHeight, from its average. A flat
// block is assumed white unless its neighbours say the area is darker: taken in raster order,
// since each depends on those above and to its left.
std::vector<int> calculateBlackPoints(const uint8_t* values, int subWidth, int subHeight,
                                      int width, int height, int threads) {
  std::vector<int> blackPoints(static_cast<size_t>(subWidth) * subHeight);
  ForEachBand(subHeight, threads, kMinBandBlocks, [&](int begin, int end) {
    blockAverages(values, subWidth, width, height, begin, end, blackPoints.data());
  });
  for (int by = 0; by < subHeight; ++by) {
    int* here = &blackPoints[static_cast<size_t>(by) * subWidth];
    for (int bx = 0; bx < subWidth; ++bx) {
      if (here[bx] >= 0) continue;
      const int min = -1 - here[bx];
      int average = min >> 1;
      if (by > 0 && bx > 0) {
        const int* above = here - subWidth;
        const int neighbour = (above[bx] + 2 * here[bx - 1] + above[bx - 1]) >> 2;
        if (min < neighbour) average = neighbour;
      }
      here[bx] = average;
    }
  }
  return blackPoints;
}

// The matrix rows of the block rows [byBegin, byEnd), each pixel black when at most the
// threshold of the 5 x 5 blocks around its own.
void thresholdBlockRows(const uint8_t* values, const std::vector<int>& blackPoints, int subWidth,
                        int subHeight, int width, int height, int byBegin, int byEnd,
                        TBitMatrix& matrix) {
  // Per block row, the sums of five block rows per column; the 5 x 5 window is then five
  // of these columns. Where the last block column overlaps its neighbour, a pixel is black
  // if either block makes it black, that is when it is at most the larger threshold.
  std::vector<int> columnSums(subWidth);
  std::vector<uint8_t> thresholds(width);
  for (int by = byBegin; by < byEnd; ++by) {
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
      ThresholdRow(values + static_cast<size_t>(y) * width, thresholds.data(), width,
                   matrix.rowWords(y));
  }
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
      calculateBlackPoints(values, subWidth, subHeight, width, height, threads_);

  auto matrix = std::make_unique<TBitMatrix>(width, height);
  // Bands of block rows at least two long: the last block row, which overlaps the one above
  // when the height is no multiple of the block, is in the same band as that one.
  ForEachBand(subHeight, threads_, kMinBandBlocks, [&](int begin, int end) {
    thresholdBlockRows(values, blackPoints, subWidth, subHeight, width, height, begin, end,
                       *matrix);
  });
  return matrix;
}

}  // namespace quillon
