#pragma once

#include <memory>

#include "core/Binarizer.h"

namespace quillon {

// The image every reader receives: black rows on demand, and the whole-image matrix computed
// once and cached. One scan uses it at a time.
class TBinaryBitmap {
 public:
  // Raises TInvalidArgumentError "Binarizer must be non-null." when binarizer is null.
  explicit TBinaryBitmap(std::shared_ptr<TBinarizer> binarizer);

  int Width() const { return FBinarizer->Width(); }
  // The greyscale the bitmap binarizes.
  const TLuminanceSource& LuminanceSource() const { return FBinarizer->LuminanceSource(); }
  int Height() const { return FBinarizer->Height(); }

  // Row y, or null when it has too little contrast; see TBinarizer::GetBlackRow.
  TBitArray* getBlackRow(int y, TBitArray& row) { return FBinarizer->GetBlackRow(y, row); }
  // The cached matrix, owned by this bitmap; null when the binarizer has none (asked again
  // on the next call).
  const TBitMatrix* BlackMatrix();

  bool RotateSupported() const { return FBinarizer->LuminanceSource().RotateSupported(); }
  // A new bitmap, owned by the caller, of the image a quarter turn counter-clockwise; it owns
  // its own turned source and binarizer. Raises TNotImplementedError when the source refuses.
  std::unique_ptr<TBinaryBitmap> rotateCounterClockwise() const;

 private:
  std::shared_ptr<TBinarizer> FBinarizer;
  std::unique_ptr<TBitMatrix> FMatrix;
};

}  // namespace quillon
