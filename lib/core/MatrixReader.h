#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/BitMatrix.h"
#include "core/Geometry.h"
#include "core/Reader.h"

namespace quillon {

// The symbols of a black matrix as results; all: every symbol, else at most the first.
using MatrixReadFunction = std::vector<std::unique_ptr<TReadResult>> (*)(const TBitMatrix& image, bool all);

// A reader that looks for its symbols in the image's whole black matrix only: the first
// result of read on it. Keeps no state.
class MatrixReader : public IReader {
 public:
  explicit MatrixReader(MatrixReadFunction read) : read_(read) {}
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image) override { return Decode(image, nullptr); }
  std::unique_ptr<TReadResult> Decode(TBinaryBitmap& image, const THintDictionary* hints) override;
  void Reset() override {}

 private:
  MatrixReadFunction read_;
};

// A result of a symbol with four corners (clockwise from its top-left as it reads): the
// corners as points and as position, and the turn of its top edge as ORIENTATION.
std::unique_ptr<TReadResult> ResultAtCorners(std::string text, TByteArray rawBytes,
                                             const std::array<PointF, 4>& corners,
                                             TBarcodeFormat format);

}  // namespace quillon
