#pragma once

#include <memory>

#include "core/BitArray.h"
#include "core/BitMatrix.h"
#include "core/LuminanceSource.h"

namespace quillon {

// Decides black and white for a greyscale source, a row at a time or the whole image.
// A binarizer serves one scan at a time; the source is shared with whoever created it.
class TBinarizer {
 public:
  // Raises TInvalidArgumentError "Source must be non-null." when source is null.
  explicit TBinarizer(std::shared_ptr<const TLuminanceSource> source);
  virtual ~TBinarizer() = default;

  const TLuminanceSource& LuminanceSource() const { return *FSource; }
  int Width() const { return FSource->Width(); }
  int Height() const { return FSource->Height(); }

  // The black pixels of row y in row (reused when large enough, else replaced), or null when
  // the row has too little contrast. Returns &row otherwise.
  virtual TBitArray* GetBlackRow(int y, TBitArray& row) = 0;
  // The whole image in black and white, owned by the caller; null when not available.
  virtual std::unique_ptr<TBitMatrix> BlackMatrix() = 0;
  // A new binarizer of the same kind on another source.
  virtual std::unique_ptr<TBinarizer> createBinarizer(
      std::shared_ptr<const TLuminanceSource> source) const = 0;

 private:
  std::shared_ptr<const TLuminanceSource> FSource;
};

}  // namespace quillon
