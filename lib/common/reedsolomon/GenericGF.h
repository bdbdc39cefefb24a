#pragma once

#include <string>
#include <vector>

#include "common/reedsolomon/GenericGFPoly.h"

namespace quillon {

// Arithmetic in GF(2^m) by exp/log tables. The predefined fields are shared immutable
// statics, built together on first use; polynomials are compared by field identity.
class TGenericGF {
 public:
  // primitive: the primitive polynomial as a bit mask; size: 2^m; genBase: the power of
  // alpha at which a code's generator polynomial starts (its first syndrome).
  TGenericGF(int primitive, int size, int genBase);
  TGenericGF(const TGenericGF&) = delete;
  TGenericGF& operator=(const TGenericGF&) = delete;

  static const TGenericGF& AztecData12();       // 0x1069, 4096
  static const TGenericGF& AztecData10();       // 0x409, 1024
  static const TGenericGF& AztecData6();        // 0x43, 64
  static const TGenericGF& AztecParam();        // 0x13, 16
  static const TGenericGF& QRCodeField256();    // 0x11D, 256, base 0: the field of QR Code
  static const TGenericGF& DataMatrixField256();  // 0x12D, 256
  static const TGenericGF& AztecData8();        // 0x12D, 256, a separate instance
  static const TGenericGF& MaxiCodeField64();   // 0x43, 64, a separate instance

  static int addOrSubtract(int a, int b) { return a ^ b; }
  // REQUIRES for multiply and exp: arguments are elements of the field (0 .. size-1).
  int multiply(int a, int b) const {
    if (a == 0 || b == 0) return 0;
    return expOfLogSum(FlogTable[a], FlogTable[b]);
  }
  // alpha^(logA + logB) for two logarithms in 0 .. size-2: a multiplication whose first
  // logarithm is already known.
  int expOfLogSum(int logA, int logB) const {
    const int sum = logA + logB;
    return FexpTable[sum >= Fsize - 1 ? sum - (Fsize - 1) : sum];
  }
  int exp(int a) const { return FexpTable[a]; }
  // a = 0 raises TInvalidArgumentError "wrong argument".
  int log(int a) const {
    if (a == 0) throwWrongArgument();
    return FlogTable[a];
  }
  // a = 0 raises TGeneralError "Artithmetic Exception".
  int inverse(int a) const {
    if (a == 0) throwArithmeticException();
    return FexpTable[Fsize - FlogTable[a] - 1];
  }
  // coefficient * x^degree; degree < 0 raises TInvalidArgumentError "Wrong argument".
  TGenericGFPoly buildMonomial(int degree, int coefficient) const;

  int GeneratorBase() const { return FGeneratorBase; }
  int size() const { return Fsize; }
  const TGenericGFPoly& Zero() const { return FZero; }
  const TGenericGFPoly& One() const { return FOne; }
  // "GF(0x11D,256)"
  std::string ToString() const;

 private:
  [[noreturn]] static void throwWrongArgument();
  [[noreturn]] static void throwArithmeticException();

  std::vector<int> FexpTable;
  int FGeneratorBase;
  std::vector<int> FlogTable;
  TGenericGFPoly FZero;
  TGenericGFPoly FOne;
  int Fprimitive;
  int Fsize;
};

}  // namespace quillon
