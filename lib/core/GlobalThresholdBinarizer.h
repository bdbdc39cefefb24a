#pragma once

#include <memory>

#include "core/Binarizer.h"

namespace quillon {

// Whole-image binarizer with one threshold for every pixel: the value that best separates
// the image's histogram into two classes (Otsu's criterion), the histogram taken from a
// sparse lattice of pixels. Where local thresholds break a symbol apart (glare, a module
// larger than their window, soft contrast across a large symbol) an even light still gives
// one clean black and white. A pixel is black when at most the threshold.
class TGlobalThresholdBinarizer : public TBinarizer {
 public:
  using TBinarizer::TBinarizer;

  TBitArray* GetBlackRow(int y, TBitArray& row) override;
  // Null when the source is empty or all of one grey level.
  std::unique_ptr<TBitMatrix> BlackMatrix() override;
  std::unique_ptr<TBinarizer> createBinarizer(
      std::shared_ptr<const TLuminanceSource> source) const override;

  // The threshold, -1 for an empty or flat image; computed once.
  int Threshold();

 private:
  int threshold_ = -2;
  TLuminances row_;
};

}  // namespace quillon
