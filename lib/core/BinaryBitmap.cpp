/*
 * Builds the black-and-white matrix on first request and keeps it for later calls.
 */
#include "core/BinaryBitmap.h"

#include "core/Exceptions.h"

namespace quillon {

TBinaryBitmap::TBinaryBitmap(std::shared_ptr<TBinarizer> binarizer)
    : FBinarizer(std::move(binarizer)) {
  if (!FBinarizer) throw TInvalidArgumentError("Binarizer must be non-null.");
}

const TBitMatrix* TBinaryBitmap::BlackMatrix() {
  if (!FMatrix) FMatrix = FBinarizer->BlackMatrix();
  return FMatrix.get();
}

// Turns the greyscale source and wraps it in a new binarizer, so the copy starts without a matrix
// and this bitmap's cache stays untouched.
std::unique_ptr<TBinaryBitmap> TBinaryBitmap::rotateCounterClockwise() const {
  std::shared_ptr<const TLuminanceSource> turned =
      FBinarizer->LuminanceSource().RotateCounterClockwise();
  return std::make_unique<TBinaryBitmap>(FBinarizer->createBinarizer(std::move(turned)));
}

}  // namespace quillon
