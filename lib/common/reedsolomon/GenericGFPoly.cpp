/*
 * Polynomial arithmetic over a finite field, with coefficients stored from the highest degree
 * down. Operations leave their operands unchanged and return new polynomials, whose constructor
 * strips leading zeros; the other methods rely on that normal form to find the leading term.
 * Division is built from the addition and monomial operations here and the inverse from the field.
 */
#include "common/reedsolomon/GenericGFPoly.h"

#include <algorithm>

#include "common/reedsolomon/GenericGF.h"
#include "core/Exceptions.h"

namespace quillon {

TGenericGFPoly::TGenericGFPoly(const TGenericGF& field, std::vector<int> coefficients)
    : Ffield(&field) {
  if (coefficients.empty()) throw TInvalidArgumentError("Wrong arguments");
  // Keeps the first coefficient nonzero unless the polynomial is zero, which is stored as the
  // single coefficient {0}.
  if (coefficients.size() > 1 && coefficients[0] == 0) {
    auto first = std::find_if(coefficients.begin(), coefficients.end(),
                              [](int c) { return c != 0; });
    if (first == coefficients.end())
      coefficients.assign(1, 0);
    else
      coefficients.erase(coefficients.begin(), first);
  }
  Fcoefficients = std::move(coefficients);
}

int TGenericGFPoly::evaluateAt(int a) const {
  // Only the constant term remains at 0, and the logarithm taken further down would throw for it.
  if (a == 0) return getCoefficient(0);
  // Every power of 1 is 1, so the value is the XOR of all coefficients.
  if (a == 1) {
    int result = 0;
    for (int c : Fcoefficients) result ^= c;
    return result;
  }
  // Horner's rule with log(a) looked up once: this loop is most of a block's decoding time.
  const int logA = Ffield->log(a);
  int result = Fcoefficients[0];
  // The running value can reach 0 midway, and 0 has no logarithm. In the 0x13 field, {1, 0, 3} at
  // 2 runs 1, then 2, then 4 ^ 3 = 7.
  for (size_t i = 1; i < Fcoefficients.size(); ++i)
    result = (result == 0 ? 0 : Ffield->expOfLogSum(logA, Ffield->log(result))) ^ Fcoefficients[i];
  return result;
}

void TGenericGFPoly::checkSameField(const TGenericGFPoly& other) const {
  if (Ffield != other.Ffield)
    throw TInvalidArgumentError("GenericGFPolys do not have same GenericGF field");
}

// Addition and subtraction are the same XOR here, which is why divide can subtract with this
// method.
TGenericGFPoly TGenericGFPoly::addOrSubtract(const TGenericGFPoly& other) const {
  checkSameField(other);
  if (isZero()) return other;
  if (other.isZero()) return *this;
  const std::vector<int>& longer =
      Fcoefficients.size() >= other.Fcoefficients.size() ? Fcoefficients : other.Fcoefficients;
  const std::vector<int>& shorter =
      Fcoefficients.size() >= other.Fcoefficients.size() ? other.Fcoefficients : Fcoefficients;
  std::vector<int> sum(longer);
  // Lines up the constant terms: {1, 0, 3} plus {1, 1} has offset 1 and gives {1, 1, 2}.
  const size_t offset = longer.size() - shorter.size();
  for (size_t i = 0; i < shorter.size(); ++i) sum[offset + i] ^= shorter[i];
  // Leading terms of equal degree may cancel, as in {5, 1} plus {5, 2}; the constructor cuts {0,
  // 3} to {3}.
  return TGenericGFPoly(*Ffield, std::move(sum));
}

TGenericGFPoly TGenericGFPoly::multiply(const TGenericGFPoly& other) const {
  checkSameField(other);
  if (isZero() || other.isZero()) return Ffield->Zero();
  // Degrees add up, so factors of n and m coefficients give n + m - 1.
  std::vector<int> product(Fcoefficients.size() + other.Fcoefficients.size() - 1, 0);
  for (size_t i = 0; i < Fcoefficients.size(); ++i)
    for (size_t j = 0; j < other.Fcoefficients.size(); ++j)
      product[i + j] ^= Ffield->multiply(Fcoefficients[i], other.Fcoefficients[j]);
  return TGenericGFPoly(*Ffield, std::move(product));
}

TGenericGFPoly TGenericGFPoly::multiply(int scalar) const {
  if (scalar == 0) return Ffield->Zero();
  if (scalar == 1) return *this;
  std::vector<int> product(Fcoefficients);
  for (int& c : product) c = Ffield->multiply(c, scalar);
  return TGenericGFPoly(*Ffield, std::move(product));
}

TGenericGFPoly TGenericGFPoly::multiplyByMonomial(int degree, int coefficient) const {
  if (degree < 0) throw TInvalidArgumentError("Wrong arguments");
  if (coefficient == 0) return Ffield->Zero();
  // The extra zeros at the end raise the degree: {3, 1} times 2x^2 becomes {6, 2, 0, 0}.
  std::vector<int> product(Fcoefficients.size() + degree, 0);
  for (size_t i = 0; i < Fcoefficients.size(); ++i)
    product[i] = Ffield->multiply(Fcoefficients[i], coefficient);
  return TGenericGFPoly(*Ffield, std::move(product));
}

// Long division, returning quotient first and remainder second. In the 0x13 field, {1, 0, 3} by
// {1, 1} leaves {1, 3} after one step and {2} after the next, with quotient {1, 1}.
std::pair<TGenericGFPoly, TGenericGFPoly> TGenericGFPoly::divide(
    const TGenericGFPoly& other) const {
  checkSameField(other);
  if (other.isZero()) throw TInvalidArgumentError("Divide by 0");
  TGenericGFPoly quotient = Ffield->Zero();
  TGenericGFPoly remainder = *this;
  const int inverseDenominatorLeadingTerm = Ffield->inverse(other.getCoefficient(other.degree()));
  // The zero test is needed for a constant divisor: a zero remainder also has degree 0, so the
  // degree test alone would never end the loop.
  while (remainder.degree() >= other.degree() && !remainder.isZero()) {
    const int degreeDifference = remainder.degree() - other.degree();
    // Chosen so that the scaled divisor has the remainder's leading coefficient; the XOR below
    // then cancels that term and the degree falls at each step.
    const int scale =
        Ffield->multiply(remainder.getCoefficient(remainder.degree()), inverseDenominatorLeadingTerm);
    quotient = quotient.addOrSubtract(Ffield->buildMonomial(degreeDifference, scale));
    remainder = remainder.addOrSubtract(other.multiplyByMonomial(degreeDifference, scale));
  }
  return {std::move(quotient), std::move(remainder)};
}

// Writes coefficients as powers of a: {4, 2, 1} over the QR Code field gives "a^2x^2 + ax + 1".
// The zero polynomial gives an empty string.
std::string TGenericGFPoly::ToString() const {
  std::string text;
  for (int degree = this->degree(); degree >= 0; --degree) {
    int coefficient = getCoefficient(degree);
    if (coefficient == 0) continue;
    if (coefficient < 0) {
      text += " - ";
      coefficient = -coefficient;
    } else if (!text.empty()) {
      text += " + ";
    }
    // A coefficient of 1 is left out before a power of x but must be written as the constant term.
    if (degree == 0 || coefficient != 1) {
      const int alphaPower = Ffield->log(coefficient);
      if (alphaPower == 0)
        text += "1";
      else if (alphaPower == 1)
        text += "a";
      else
        text += "a^" + std::to_string(alphaPower);
    }
    if (degree == 1)
      text += "x";
    else if (degree > 1)
      text += "x^" + std::to_string(degree);
  }
  return text;
}

}  // namespace quillon
