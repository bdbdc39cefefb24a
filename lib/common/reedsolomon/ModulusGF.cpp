/*
 * Fills the two lookup tables in a single walk through the generator's powers, so multiplication
 * and inversion become table reads.
 */
#include "common/reedsolomon/ModulusGF.h"

namespace quillon {

TModulusGF::TModulusGF(int modulus, int generator)
    : modulus_(modulus), exp_(modulus - 1), log_(modulus, 0) {
  int x = 1;
  for (int i = 0; i < modulus - 1; ++i) {
    exp_[i] = x;
    log_[x] = i;
    x = x * generator % modulus;
  }
}

const TModulusGF& TModulusGF::PDF417() {
  static const TModulusGF field(929, 3);
  return field;
}

}  // namespace quillon
