#include "common/reedsolomon/ReedSolomonDecoder.h"

#include <algorithm>
#include <utility>

namespace quillon {

std::vector<int> TReedSolomonDecoder::syndromes(const std::vector<int>& received,
                                                int twoS) const {
  const int size = field->size();
  // s_i = received(alpha^(i + base)), evaluated side by side by Horner's rule so that the twoS
  // chains of table look-ups overlap.
  std::vector<int> coefficients(twoS, 0);
  std::vector<int> logAlpha(twoS);
  for (int i = 0; i < twoS; ++i) logAlpha[i] = (i + field->GeneratorBase()) % (size - 1);
  for (int c : received)
    for (int i = 0; i < twoS; ++i) {
      int& s = coefficients[twoS - 1 - i];
      s = (s == 0 ? 0 : field->expOfLogSum(logAlpha[i], field->log(s))) ^ c;
    }
  return coefficients;
}

bool TReedSolomonDecoder::decode(std::vector<int>& received, int twoS,
                                 std::span<const int> erasures) const {
  const int size = field->size();
  const int n = static_cast<int>(received.size());
  if (std::any_of(received.begin(), received.end(), [size](int c) { return c < 0 || c >= size; }))
    return false;
  // Every position needs its own power of alpha as its locator.
  if (n > size - 1) return false;
  const int s = static_cast<int>(erasures.size());
  if (s > std::max(twoS, 0)) return false;
  std::vector<bool> erased;
  if (s > 0) {
    erased.assign(n, false);
    for (int position : erasures) {
      if (position < 0 || position >= n || erased[position]) return false;
      erased[position] = true;
    }
  }
  if (received.empty() || twoS <= 0) return true;
  std::vector<int> syndromeCoefficients = syndromes(received, twoS);
  if (std::all_of(syndromeCoefficients.begin(), syndromeCoefficients.end(),
                  [](int v) { return v == 0; }))
    return true;
  const TGenericGFPoly syndrome(*field, std::move(syndromeCoefficients));

  // Position p has locator X = alpha^(n-1-p). The erasure locator prod (1 + X_j x) is known
  // in advance; the key equation is solved for the rest on the syndromes times it (mod
  // x^twoS), stopping once the remainder's degree falls below (twoS + s) / 2.
  TGenericGFPoly erasureLocator = field->One();
  for (int position : erasures)
    erasureLocator =
        erasureLocator.multiply(TGenericGFPoly(*field, {field->exp(n - 1 - position), 1}));
  TGenericGFPoly modified = syndrome;
  if (s > 0) {
    const TGenericGFPoly product = syndrome.multiply(erasureLocator);
    const std::vector<int>& full = product.coefficients();
    // The low twoS coefficients (the product's last ones).
    const size_t keep = std::min(full.size(), static_cast<size_t>(twoS));
    modified = TGenericGFPoly(
        *field, std::vector<int>(full.end() - static_cast<ptrdiff_t>(keep), full.end()));
    if (modified.isZero()) return false;
  }
  TGenericGFPoly sigma = field->Zero();
  TGenericGFPoly omega = field->Zero();
  if (!solveKeyEquation(field->buildMonomial(twoS, 1), modified, (twoS + s) / 2, sigma, omega))
    return false;
  if (2 * sigma.degree() + s > twoS) return false;
  const TGenericGFPoly locator = s > 0 ? sigma.multiply(erasureLocator) : sigma;
  const int count = locator.degree();
  if (count == 0) return false;
  // omega / locator is the syndrome series of the errors Forney's formula finds only when it
  // has no polynomial part; otherwise the corrected block would not be a codeword.
  if (omega.degree() >= count) return false;

  // Roots only where the block has a position (a Chien search over its n locators), each
  // value by Forney's formula: X^(-base) omega(1/X) / prod_(j != i) (1 + X_j / X).
  std::vector<int> locations, inverses;
  locations.reserve(count);
  inverses.reserve(count);
  for (int p = 0; p < n && static_cast<int>(locations.size()) < count; ++p) {
    const int logX = n - 1 - p;
    const int xInverse = field->exp((size - 1 - logX) % (size - 1));
    if (locator.evaluateAt(xInverse) != 0) continue;
    locations.push_back(p);
    inverses.push_back(xInverse);
  }
  if (static_cast<int>(locations.size()) != count) return false;
  std::vector<int> values(count);
  for (int i = 0; i < count; ++i) {
    int denominator = 1;
    for (int j = 0; j < count; ++j)
      if (i != j)
        denominator = field->multiply(
            denominator, field->multiply(field->exp(n - 1 - locations[j]), inverses[i]) ^ 1);
    if (denominator == 0) return false;
    int value = field->multiply(omega.evaluateAt(inverses[i]), field->inverse(denominator));
    for (int b = 0; b < field->GeneratorBase(); ++b) value = field->multiply(value, inverses[i]);
    // An error located where nothing is wrong means the locator is not this block's.
    if (value == 0 && (s == 0 || !erased[locations[i]])) return false;
    values[i] = value;
  }
  // With every root in the block and omega of lower degree, the errors found have the
  // block's syndromes: the corrected block is a codeword.
  for (int i = 0; i < count; ++i) received[locations[i]] ^= values[i];
  return true;
}

// The extended Euclidean algorithm on x^twoS and the (modified) syndrome polynomial, until
// the remainder's degree is below stopDegree.
bool TReedSolomonDecoder::solveKeyEquation(const TGenericGFPoly& a, const TGenericGFPoly& b,
                                           int stopDegree, TGenericGFPoly& sigma,
                                           TGenericGFPoly& omega) const {
  TGenericGFPoly rLast = a;
  TGenericGFPoly r = b;
  if (a.degree() < b.degree()) std::swap(rLast, r);
  TGenericGFPoly tLast = field->Zero();
  TGenericGFPoly t = field->One();
  while (r.degree() >= stopDegree) {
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

}  // namespace quillon
