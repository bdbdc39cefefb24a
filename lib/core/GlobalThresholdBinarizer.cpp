/*
 * Chooses one threshold for the whole image and applies it to single rows or to the full matrix.
 * GetBlackRow and BlackMatrix both obtain it from Threshold, which builds a histogram from sampled
 * pixels on its first call and caches the outcome. In the cache -2 means not yet computed and -1
 * means that no threshold exists.
 */
#include "core/GlobalThresholdBinarizer.h"

#include <array>
#include <cstdint>
#include <vector>

#include "core/ThresholdRow.h"

namespace quillon {
namespace {

// Rows and columns between the pixels the histogram counts: a few tens of thousands of
// samples settle the threshold of a photograph.
constexpr int kSampleStep = 4;

}  // namespace

std::unique_ptr<TBinarizer> TGlobalThresholdBinarizer::createBinarizer(
    std::shared_ptr<const TLuminanceSource> source) const {
  return std::make_unique<TGlobalThresholdBinarizer>(std::move(source));
}

int TGlobalThresholdBinarizer::Threshold() {
  if (threshold_ != -2) return threshold_;
  // Stored before the early return so that an empty image is remembered too and not examined
  // again.
  threshold_ = -1;
  const TLuminanceSource& source = LuminanceSource();
  const int width = source.Width(), height = source.Height();
  if (width < 1 || height < 1) return threshold_;
  std::array<int64_t, 256> histogram{};
  // Sampling starts at 2, and the remainder keeps that start inside images of one or two rows,
  // where it becomes 0.
  for (int y = kSampleStep / 2 % height; y < height; y += kSampleStep) {
    const TLuminances& row = source.GetRow(y, row_);
    for (int x = kSampleStep / 2 % width; x < width; x += kSampleStep) ++histogram[row[x]];
  }
  int64_t total = 0, sum = 0;
  for (int v = 0; v < 256; ++v) {
    total += histogram[v];
    sum += v * histogram[v];
  }
  // Between-class variance, maximised over the threshold t (class one: values <= t).
  int64_t below = 0, belowSum = 0;
  double best = 0.0;
  // Stops at 254 because a threshold of 255 would leave the upper class empty.
  for (int t = 0; t < 255; ++t) {
    below += histogram[t];
    belowSum += t * histogram[t];
    const int64_t above = total - below;
    // An empty class has no mean and would divide by zero. When all samples share one value every
    // t is skipped, so the threshold stays -1.
    if (below == 0 || above == 0) continue;
    const double difference = static_cast<double>(belowSum) / below -
                              static_cast<double>(sum - belowSum) / above;
    const double variance = static_cast<double>(below) * above * difference * difference;
    // The strict comparison keeps the lowest of equal candidates: ten samples of 50 and ten of 200
    // score the same for every t from 50 to 199, and 50 is chosen.
    if (variance > best) {
      best = variance;
      threshold_ = t;
    }
  }
  return threshold_;
}

TBitArray* TGlobalThresholdBinarizer::GetBlackRow(int y, TBitArray& row) {
  const int threshold = Threshold();
  if (threshold < 0) return nullptr;
  const int width = Width();
  if (row.Size() < width)
    row = TBitArray(width);
  else
    row.Clear();
  // Threshold also passes row_ to GetRow, so it has to run before this row is fetched.
  const TLuminances& values = LuminanceSource().GetRow(y, row_);
  for (int x = 0; x < width; ++x) row.SetBit(x, values[x] <= threshold);
  return &row;
}

std::unique_ptr<TBitMatrix> TGlobalThresholdBinarizer::BlackMatrix() {
  const int threshold = Threshold();
  if (threshold < 0) return nullptr;
  const TLuminanceSource& source = LuminanceSource();
  const int width = source.Width(), height = source.Height();
  const std::shared_ptr<const TLuminances> pixels = source.Matrix();
  auto matrix = std::make_unique<TBitMatrix>(width, height);
  // ThresholdRow takes one threshold per column, so the single value is repeated across the width.
  // It lies in 0 to 254 here and fits a byte.
  const std::vector<uint8_t> thresholds(width, static_cast<uint8_t>(threshold));
  for (int y = 0; y < height; ++y)
    ThresholdRow(pixels->data() + static_cast<size_t>(y) * width, thresholds.data(), width,
                 matrix->rowWords(y));
  return matrix;
}

}  // namespace quillon
