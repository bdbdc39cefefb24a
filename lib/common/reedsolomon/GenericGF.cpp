/*
 * Builds the exp and log tables that turn field multiplication into addition of logarithms, and
 * holds one shared instance of each predefined field. Polynomials keep the address of their field,
 * so a field must stay in place and outlive them.
 */
#include "common/reedsolomon/GenericGF.h"

#include <cstdio>

#include "core/Exceptions.h"

namespace quillon {

namespace {

// Equal parameters do not make fields interchangeable: polynomials over AztecData8 and
// DataMatrixField256 cannot be combined, as their fields have different addresses.
struct TPredefinedFields {
  TGenericGF AztecData10{0x409, 1024, 1};
  TGenericGF AztecData12{0x1069, 4096, 1};
  TGenericGF AztecData6{0x43, 64, 1};
  TGenericGF AztecParam{0x13, 16, 1};
  TGenericGF DataMatrixField256{0x12D, 256, 1};
  TGenericGF QRCodeField256{0x11D, 256, 0};
  TGenericGF MaxiCodeField64{0x43, 64, 1};
  TGenericGF AztecData8{0x12D, 256, 1};
};

const TPredefinedFields& Predefined() {
  static const TPredefinedFields fields;
  return fields;
}

}  // namespace

const TGenericGF& TGenericGF::AztecData12() { return Predefined().AztecData12; }
const TGenericGF& TGenericGF::AztecData10() { return Predefined().AztecData10; }
const TGenericGF& TGenericGF::AztecData6() { return Predefined().AztecData6; }
const TGenericGF& TGenericGF::AztecParam() { return Predefined().AztecParam; }
const TGenericGF& TGenericGF::QRCodeField256() { return Predefined().QRCodeField256; }
const TGenericGF& TGenericGF::DataMatrixField256() { return Predefined().DataMatrixField256; }
const TGenericGF& TGenericGF::AztecData8() { return Predefined().AztecData8; }
const TGenericGF& TGenericGF::MaxiCodeField64() { return Predefined().MaxiCodeField64; }

// FZero and FOne are built before the tables are filled and Fsize is set, so the polynomial
// constructor must not do field arithmetic.
TGenericGF::TGenericGF(int primitive, int size, int genBase)
    : FexpTable(size),
      FGeneratorBase(genBase),
      FlogTable(size),
      FZero(*this, {0}),
      FOne(*this, {1}),
      Fprimitive(primitive),
      Fsize(size) {
  int x = 1;
  for (int i = 0; i < size; ++i) {
    FexpTable[i] = x;
    x <<= 1;
    // One reduction suffices, since x was below size before doubling. With 0x13 and size 16, 8
    // becomes 16, then 16 ^ 19 = 3.
    if (x >= size) x = (x ^ primitive) & (size - 1);
  }
  // Stops before the last exp entry, which is 1 again and would overwrite log(1) = 0; inverse(1)
  // does read that entry.
  for (int i = 0; i < size - 1; ++i) FlogTable[FexpTable[i]] = i;
}

void TGenericGF::throwWrongArgument() { throw TInvalidArgumentError("wrong argument"); }

void TGenericGF::throwArithmeticException() { throw TGeneralError("Artithmetic Exception"); }

TGenericGFPoly TGenericGF::buildMonomial(int degree, int coefficient) const {
  if (degree < 0) throw TInvalidArgumentError("Wrong argument");
  if (coefficient == 0) return FZero;
  // Highest degree comes first: degree 2 with coefficient 5 is {5, 0, 0}.
  std::vector<int> coefficients(static_cast<size_t>(degree) + 1, 0);
  coefficients[0] = coefficient;
  return TGenericGFPoly(*this, std::move(coefficients));
}

std::string TGenericGF::ToString() const {
  char text[48];
  std::snprintf(text, sizeof text, "GF(0x%X,%d)", Fprimitive, Fsize);
  return text;
}

}  // namespace quillon
