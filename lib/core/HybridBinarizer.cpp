#include "core/HybridBinarizer.h"

#include <algorithm>
#include <vector>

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

void thresholdBlock(const uint8_t* values, int xoffset, int yoffset, int threshold, int stride,
                    TBitMatrix& matrix) {
  const uint8_t* pixel = values + static_cast<size_t>(yoffset) * stride + xoffset;
  for (int y = 0; y < kBlockSize; ++y, pixel += stride) {
    for (int x = 0; x < kBlockSize; ++x)
      if (pixel[x] <= threshold) matrix.SetBit(xoffset + x, yoffset + y, true);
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
      calculateBlackPoints(values, subWidth, subHeight, width, height);

  auto matrix = std::make_unique<TBitMatrix>(width, height);
  for (int by = 0; by < subHeight; ++by) {
    const int yoffset = std::min(by << kBlockSizePower, height - kBlockSize);
    const int cy = std::clamp(by, 2, subHeight - 3);
    for (int bx = 0; bx < subWidth; ++bx) {
      const int xoffset = std::min(bx << kBlockSizePower, width - kBlockSize);
      const int cx = std::clamp(bx, 2, subWidth - 3);
      int sum = 0;
      for (int z = -2; z <= 2; ++z) {
        const int* blackRow = &blackPoints[static_cast<size_t>(cy + z) * subWidth];
        sum += blackRow[cx - 2] + blackRow[cx - 1] + blackRow[cx] + blackRow[cx + 1] +
               blackRow[cx + 2];
      }
      thresholdBlock(values, xoffset, yoffset, sum / 25, width, *matrix);
    }
  }
  return matrix;
}

}  // namespace quillon
