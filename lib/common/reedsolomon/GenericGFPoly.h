#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quillon {

class TGenericGF;

// An immutable polynomial over a TGenericGF, held as a plain value. Coefficients run from
// the highest power down; the leading one is non-zero except in the zero polynomial [0].
// The field must outlive the polynomial (fields are shared statics).
class TGenericGFPoly {
 public:
  // Strips leading zeros; an empty array raises TInvalidArgumentError "Wrong arguments".
  TGenericGFPoly(const TGenericGF& field, std::vector<int> coefficients);

  const std::vector<int>& coefficients() const { return Fcoefficients; }
  int degree() const { return static_cast<int>(Fcoefficients.size()) - 1; }
  bool isZero() const { return Fcoefficients[0] == 0; }
  const TGenericGF& Field() const { return *Ffield; }

  // The coefficient of x^degree. REQUIRES: 0 <= degree <= this->degree().
  int getCoefficient(int degree) const {
    return Fcoefficients[Fcoefficients.size() - 1 - degree];
  }
  // The value at a. REQUIRES: a is an element of the field.
  int evaluateAt(int a) const;

  // The operations on two polynomials raise TInvalidArgumentError "GenericGFPolys do not have
  // same GenericGF field" unless both belong to the same field object.
  TGenericGFPoly addOrSubtract(const TGenericGFPoly& other) const;
  TGenericGFPoly multiply(const TGenericGFPoly& other) const;
  TGenericGFPoly multiply(int scalar) const;
  // self * coefficient * x^degree; degree < 0 raises TInvalidArgumentError "Wrong arguments".
  TGenericGFPoly multiplyByMonomial(int degree, int coefficient) const;
  // (quotient, remainder); a zero divisor raises TInvalidArgumentError "Divide by 0".
  std::pair<TGenericGFPoly, TGenericGFPoly> divide(const TGenericGFPoly& other) const;

  // Terms from the highest power down, coefficients as powers of alpha: "a^25x^2 + ax + 1".
  std::string ToString() const;

 private:
  void checkSameField(const TGenericGFPoly& other) const;

  std::vector<int> Fcoefficients;
  const TGenericGF* Ffield;
};

}  // namespace quillon
