#pragma once

#include <vector>

#include "common/reedsolomon/GenericGF.h"

namespace quillon {

// Corrects one Reed-Solomon block in place. Holds no mutable state: one decoder may serve
// several threads at once, each with its own block.
class TReedSolomonDecoder {
 public:
  // The field must outlive the decoder (the predefined fields are statics).
  explicit TReedSolomonDecoder(const TGenericGF& field) : field(&field) {}

  // received: the block's codewords, data first, the twoS error-correction codewords last.
  // True when the block was correct or has been corrected in place (up to twoS / 2 errors);
  // false when it cannot be corrected, or holds a value outside the field, and must then be
  // discarded (some corrections may have been applied). Raises nothing.
  bool decode(std::vector<int>& received, int twoS) const;

 private:
  bool solveKeyEquation(const TGenericGFPoly& a, const TGenericGFPoly& b, int R,
                        TGenericGFPoly& sigma, TGenericGFPoly& omega) const;
  bool locateErrors(const TGenericGFPoly& errorLocator, std::vector<int>& locations) const;
  std::vector<int> computeMagnitudes(const TGenericGFPoly& errorEvaluator,
                                     const std::vector<int>& errorLocations) const;

  const TGenericGF* field;
};

}  // namespace quillon
