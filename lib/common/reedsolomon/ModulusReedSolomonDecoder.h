#pragma once

#include <vector>

#include "common/reedsolomon/ModulusGF.h"

namespace quillon {

// Corrects one Reed-Solomon block over a prime field whose code has the roots generator^1 ..
// generator^numEC (PDF417's codes), using known erasures. Holds no mutable state: one decoder
// may serve several threads at once, each with its own block.
class TModulusReedSolomonDecoder {
 public:
  // The field must outlive the decoder (the predefined field is a static).
  explicit TModulusReedSolomonDecoder(const TModulusGF& field) : field_(&field) {}

  // received: the block's codewords, data first, the numEC error-correction codewords last,
  // at most size-1 of them. erasures: indexes into received of codewords known to be wrong or
  // missing (their value is ignored). Corrects up to e errors and f erasures where
  // 2e + f <= numEC, in place, and returns the number of positions corrected (erasures included); returns -1 when
  // the block cannot be corrected or holds a value outside the field (received may then be
  // partly changed and must be discarded). Raises nothing.
  int decode(std::vector<int>& received, int numEC, const std::vector<int>& erasures) const;

 private:
  const TModulusGF* field_;
};

}  // namespace quillon
