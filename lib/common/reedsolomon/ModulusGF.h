#pragma once

#include <vector>

namespace quillon {

// Arithmetic in the prime field GF(p) by exp/log tables of a generator. The one predefined
// field, PDF417's GF(929) with generator 3, is a shared immutable static built on first use.
class TModulusGF {
 public:
  // REQUIRES: modulus is prime and generator generates its multiplicative group.
  TModulusGF(int modulus, int generator);
  TModulusGF(const TModulusGF&) = delete;
  TModulusGF& operator=(const TModulusGF&) = delete;

  static const TModulusGF& PDF417();

  int size() const { return modulus_; }
  int add(int a, int b) const { return (a + b) % modulus_; }
  int subtract(int a, int b) const { return (modulus_ + a - b) % modulus_; }
  // REQUIRES for the rest: arguments are elements of the field (0 .. size-1); log and
  // inverse of 0 are not defined.
  int multiply(int a, int b) const {
    if (a == 0 || b == 0) return 0;
    return exp_[(log_[a] + log_[b]) % (modulus_ - 1)];
  }
  int exp(int a) const { return exp_[a % (modulus_ - 1)]; }
  int log(int a) const { return log_[a]; }
  int inverse(int a) const { return exp_[(modulus_ - 1 - log_[a]) % (modulus_ - 1)]; }

 private:
  int modulus_;
  std::vector<int> exp_;  // generator^i, i = 0 .. modulus-2
  std::vector<int> log_;  // inverse of exp_; log_[0] unused
};

}  // namespace quillon
