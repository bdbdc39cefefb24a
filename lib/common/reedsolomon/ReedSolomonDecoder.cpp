#include "common/reedsolomon/ReedSolomonDecoder.h"

#include <algorithm>
#include <utility>

namespace quillon {

bool TReedSolomonDecoder::decode(std::vector<int>& received, int twoS) const {
  const int size = field->size();
  if (std::any_of(received.begin(), received.end(), [size](int c) { return c < 0 || c >= size; }))
    return false;
  if (received.empty() || twoS <= 0) return true;
  // The syndromes s_i = received(alpha^(i + base)), evaluated side by side by Horner's rule so
  // that the twoS chains of table look-ups overlap; s_i goes to position twoS-1-i.
  std::vector<int> syndromeCoefficients(twoS, 0);
  std::vector<int> logAlpha(twoS);
  for (int i = 0; i < twoS; ++i) logAlpha[i] = (i + field->GeneratorBase()) % (size - 1);
  for (int c : received)
    for (int i = 0; i < twoS; ++i) {
      int& s = syndromeCoefficients[twoS - 1 - i];
      s = (s == 0 ? 0 : field->expOfLogSum(logAlpha[i], field->log(s))) ^ c;
    }
  const bool noError = std::all_of(syndromeCoefficients.begin(), syndromeCoefficients.end(),
                                   [](int s) { return s == 0; });
  if (noError) return true;
  const TGenericGFPoly syndrome(*field, std::move(syndromeCoefficients));
  TGenericGFPoly sigma = field->Zero();
  TGenericGFPoly omega = field->Zero();
  if (!solveKeyEquation(field->buildMonomial(twoS, 1), syndrome, twoS, sigma, omega))
    return false;
  std::vector<int> errorLocations;
  if (!locateErrors(sigma, errorLocations)) return false;
  const std::vector<int> errorMagnitudes = computeMagnitudes(omega, errorLocations);
  for (size_t i = 0; i < errorLocations.size(); ++i) {
    const int position = static_cast<int>(received.size()) - 1 - field->log(errorLocations[i]);
    if (position < 0) return false;
    received[position] ^= errorMagnitudes[i];
  }
  return true;
}

// The extended Euclidean algorithm on x^R and the syndrome polynomial.
bool TReedSolomonDecoder::solveKeyEquation(const TGenericGFPoly& a, const TGenericGFPoly& b,
                                           int R, TGenericGFPoly& sigma,
                                           TGenericGFPoly& omega) const {
  TGenericGFPoly rLast = a;
  TGenericGFPoly r = b;
  if (a.degree() < b.degree()) std::swap(rLast, r);
  TGenericGFPoly tLast = field->Zero();
  TGenericGFPoly t = field->One();
  while (r.degree() >= R / 2) {
    TGenericGFPoly rLastLast = std::move(rLast);
    TGenericGFPoly tLastLast = std::move(tLast);
    rLast = std::move(r);
    tLast = std::move(t);
    if (rLast.isZero()) return false;
    r = std::move(rLastLast);
    TGenericGFPoly q = field->Zero();
    const int denominatorLeadingTerm = rLast.getCoefficient(rLast.degree());
    const int dltInverse = field->inverse(denominatorLeadingTerm);
    while (r.degree() >= rLast.degree() && !r.isZero()) {
      const int degreeDiff = r.degree() - rLast.degree();
      const int scale = field->multiply(r.getCoefficient(r.degree()), dltInverse);
      q = q.addOrSubtract(field->buildMonomial(degreeDiff, scale));
      r = r.addOrSubtract(rLast.multiplyByMonomial(degreeDiff, scale));
    }
    t = q.multiply(tLast).addOrSubtract(tLastLast);
    if (r.degree() >= rLast.degree()) return false;
  }
  const int sigmaTildeAtZero = t.getCoefficient(0);
  if (sigmaTildeAtZero == 0) return false;
  const int inverse = field->inverse(sigmaTildeAtZero);
  sigma = t.multiply(inverse);
  omega = r.multiply(inverse);
  return true;
}

// Chien search: the inverses of the locator's roots.
bool TReedSolomonDecoder::locateErrors(const TGenericGFPoly& errorLocator,
                                       std::vector<int>& locations) const {
  const int numErrors = errorLocator.degree();
  if (numErrors == 0) return false;
  if (numErrors == 1) {
    locations.assign(1, errorLocator.getCoefficient(1));
    return true;
  }
  locations.clear();
  locations.reserve(numErrors);
  for (int e = 1; e < field->size() && static_cast<int>(locations.size()) < numErrors; ++e)
    if (errorLocator.evaluateAt(e) == 0) locations.push_back(field->inverse(e));
  return static_cast<int>(locations.size()) == numErrors;
}

// Forney's formula.
std::vector<int> TReedSolomonDecoder::computeMagnitudes(
    const TGenericGFPoly& errorEvaluator, const std::vector<int>& errorLocations) const {
  const size_t s = errorLocations.size();
  std::vector<int> result(s);
  for (size_t i = 0; i < s; ++i) {
    const int xiInverse = field->inverse(errorLocations[i]);
    int denominator = 1;
    for (size_t j = 0; j < s; ++j)
      if (i != j)
        denominator =
            field->multiply(denominator, field->multiply(errorLocations[j], xiInverse) ^ 1);
    result[i] = field->multiply(errorEvaluator.evaluateAt(xiInverse), field->inverse(denominator));
    if (field->GeneratorBase() != 0) result[i] = field->multiply(result[i], xiInverse);
  }
  return result;
}

}  // namespace quillon
