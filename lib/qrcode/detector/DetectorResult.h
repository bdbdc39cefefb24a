#pragma once

#include <memory>
#include <utility>

#include "core/BitMatrix.h"
#include "core/ReadResult.h"

namespace quillon {

// The sampled module grid of one located symbol and the image points it was located by.
// Owns the grid; the points are shared with whatever result reports them.
class TDetectorResult {
 public:
  // REQUIRES: bits is not null.
  TDetectorResult(std::unique_ptr<TBitMatrix> bits, TResultPoints points)
      : FBits(std::move(bits)), FPoints(std::move(points)) {}

  // The grid; the decoder may change it in place.
  TBitMatrix& bits() const { return *FBits; }
  const TResultPoints& points() const { return FPoints; }

 private:
  std::unique_ptr<TBitMatrix> FBits;
  TResultPoints FPoints;
};

}  // namespace quillon
