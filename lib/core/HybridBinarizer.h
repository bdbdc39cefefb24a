#pragma once

#include "core/GlobalHistogramBinarizer.h"

namespace quillon {

// Whole-image binarizer from local thresholds: each 8 x 8 block gets a black point, and each
// pixel is compared with the average of the 5 x 5 blocks around its own. Rows come from the
// histogram binarizer it derives from.
class THybridBinarizer : public TGlobalHistogramBinarizer {
 public:
  using TGlobalHistogramBinarizer::TGlobalHistogramBinarizer;

  // Null when the source is less than 40 pixels wide or high.
  std::unique_ptr<TBitMatrix> BlackMatrix() override;
  std::unique_ptr<TBinarizer> createBinarizer(
      std::shared_ptr<const TLuminanceSource> source) const override;
  // Threads that may make the matrix of a large image, in bands of rows; the matrix is the
  // same for any count.
  void setThreads(int threads) { threads_ = threads; }

  static constexpr int kMinimumDimension = 40;

 private:
  int threads_ = 1;
};

}  // namespace quillon
