#pragma once

#include <span>
#include <vector>

#include "common/reedsolomon/GenericGF.h"

namespace quillon {

// Corrects one Reed-Solomon block over a GF(2^m) in place: errors at unknown positions and
// erasures, codewords known to be unreadable, together while 2 * errors + erasures <= twoS.
// Holds no mutable state: one decoder may serve several threads at once, each with its own
// block. (Codes over a prime field have their own decoder beside this one.)
class TReedSolomonDecoder {
 public:
  // The field must outlive the decoder (the predefined fields are statics).
  explicit TReedSolomonDecoder(const TGenericGF& field) : field(&field) {}

  // received: the block's codewords, data first, the twoS error-correction codewords last;
  // erasures: indices into received of codewords known to be wrong (their values are
  // ignored; 0 is as good as any). True when the block was correct or has been corrected in
  // place to a codeword. False, with the block left as it was, when it cannot be corrected,
  // holds a value outside the field, an erasure index outside the block or twice, more
  // erasures than twoS, or is longer than the field allows (size - 1 codewords). Past the
  // capacity a block near another codeword is "corrected" to that one, as the code's
  // distance allows; nothing else passes. Raises nothing.
  bool decode(std::vector<int>& received, int twoS, std::span<const int> erasures = {}) const;

 private:
  bool solveKeyEquation(const TGenericGFPoly& a, const TGenericGFPoly& b, int stopDegree,
                        TGenericGFPoly& sigma, TGenericGFPoly& omega) const;
  // The syndromes s_0 .. s_(twoS-1) of received, s_i at position twoS-1-i (s_0 the constant
  // term of the syndrome polynomial).
  std::vector<int> syndromes(const std::vector<int>& received, int twoS) const;

  const TGenericGF* field;
};

}  // namespace quillon
