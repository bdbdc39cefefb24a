#pragma once

#include <array>

#include "core/Binarizer.h"

namespace quillon {

// Row binarizer: each row gets its own black point from a 32-bucket histogram, after a
// light sharpening. Its working storage belongs to the instance, so separate binarizers may
// run on separate threads. It offers no whole-image matrix.
class TGlobalHistogramBinarizer : public TBinarizer {
 public:
  using TBinarizer::TBinarizer;

  TBitArray* GetBlackRow(int y, TBitArray& row) override;
  std::unique_ptr<TBitMatrix> BlackMatrix() override { return nullptr; }
  std::unique_ptr<TBinarizer> createBinarizer(
      std::shared_ptr<const TLuminanceSource> source) const override;

  static constexpr int kBuckets = 32;
  // The black point of a histogram, or -1 when it has too little dynamic range.
  static int estimateBlackPoint(const std::array<int, kBuckets>& buckets);

 private:
  TLuminances luminances_;
  std::array<int, kBuckets> buckets_{};
};

}  // namespace quillon
