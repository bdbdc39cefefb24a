/*
 * Turns single image rows into black and white, each against a threshold from its own histogram.
 * GetBlackRow counts the plain pixel values, has estimateBlackPoint find the valley between the
 * two main peaks, and then compares sharpened values with it.
 */
#include "core/GlobalHistogramBinarizer.h"

#include <cstdint>

#include "core/Helpers.h"

namespace quillon {

std::unique_ptr<TBinarizer> TGlobalHistogramBinarizer::createBinarizer(
    std::shared_ptr<const TLuminanceSource> source) const {
  return std::make_unique<TGlobalHistogramBinarizer>(std::move(source));
}

TBitArray* TGlobalHistogramBinarizer::GetBlackRow(int y, TBitArray& row) {
  const TLuminanceSource& source = LuminanceSource();
  const int width = source.Width();
  if (row.Size() < width)
    row = TBitArray(width);
  else
    row.Clear();

  buckets_.fill(0);
  const TLuminances& values = source.GetRow(y, luminances_);
  for (int x = 0; x < width; ++x) ++buckets_[values[x] >> 3];
  const int blackPoint = estimateBlackPoint(buckets_);
  if (blackPoint < 0) return nullptr;

  // The first and last pixels lack a neighbour on one side, so they are never set.
  if (width >= 3) {
    int left = values[0];
    int center = values[1];
    for (int x = 1; x < width - 1; ++x) {
      const int right = values[x + 1];
      // Computes (4 * center - left - right) / 2, which leaves even areas unchanged and deepens
      // contrast: 80 between two 100s becomes 60. The result can be negative, hence the signed
      // shift.
      const int sharpened = static_cast<int>(signedShiftRight(1, 4 * center - left - right));
      row.SetBit(x, sharpened < blackPoint);
      left = center;
      center = right;
    }
  }
  return &row;
}

int TGlobalHistogramBinarizer::estimateBlackPoint(const std::array<int, kBuckets>& buckets) {
  int firstPeak = 0;
  int maxBucketCount = 0;
  for (int x = 0; x < kBuckets; ++x) {
    if (buckets[x] > maxBucketCount) {
      firstPeak = x;
      maxBucketCount = buckets[x];
    }
  }

  // Scores in 64 bits: a very wide row would overflow 32.
  int secondPeak = 0;
  int64_t secondPeakScore = 0;
  for (int x = 0; x < kBuckets; ++x) {
    const int64_t distanceToBiggest = x - firstPeak;
    // The squared distance keeps a bucket on the slope of the first peak from passing for the
    // second.
    const int64_t score = buckets[x] * distanceToBiggest * distanceToBiggest;
    if (score > secondPeakScore) {
      secondPeak = x;
      secondPeakScore = score;
    }
  }
  if (firstPeak > secondPeak) std::swap(firstPeak, secondPeak);
  // The peaks must be at least three buckets apart, since 32 >> 4 is 2.
  if (secondPeak - firstPeak <= kBuckets >> 4) return -1;

  int bestValley = secondPeak - 1;
  int64_t bestValleyScore = -1;
  for (int x = secondPeak - 1; x > firstPeak; --x) {
    const int64_t fromFirst = x - firstPeak;
    // Favours empty buckets nearer the lighter peak. With peaks at 4 and 20 and nothing between,
    // bucket 15 wins with 11 * 11 * 5, giving a black point of 120.
    const int64_t score =
        fromFirst * fromFirst * (secondPeak - x) * int64_t{maxBucketCount - buckets[x]};
    if (score > bestValleyScore) {
      bestValley = x;
      bestValleyScore = score;
    }
  }
  return bestValley << 3;
}

}  // namespace quillon
