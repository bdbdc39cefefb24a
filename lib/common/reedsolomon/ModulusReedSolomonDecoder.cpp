/*
 * Corrects a block in place: the syndromes give an error locator, grown from the known erasures,
 * whose roots mark the bad positions, and an evaluator polynomial gives the amount to subtract at
 * each. The working polynomials run from the lowest degree up, the received block from the highest
 * down, hence the n - 1 - p conversions. A final syndrome pass decides whether the result is
 * accepted.
 */
#include "common/reedsolomon/ModulusReedSolomonDecoder.h"

#include <algorithm>

namespace quillon {
namespace {

// Polynomials are coefficient vectors, lowest degree first.
using TPoly = std::vector<int>;

// Horner's rule from the highest coefficient: {1, 2} at x = 3 gives 2 * 3 + 1 = 7.
int Evaluate(const TModulusGF& f, const TPoly& p, int x) {
  int value = 0;
  for (auto c = p.rbegin(); c != p.rend(); ++c) value = f.add(f.multiply(value, x), *c);
  return value;
}

void Trim(TPoly& p) {
  while (p.size() > 1 && p.back() == 0) p.pop_back();
}

}  // namespace

int TModulusReedSolomonDecoder::decode(std::vector<int>& received, int numEC,
                                       const std::vector<int>& erasures) const {
  const TModulusGF& f = *field_;
  const int n = static_cast<int>(received.size());
  // Keeping n below the field size gives each position its own power of the generator: at most 928
  // codewords in GF(929).
  if (numEC < 0 || numEC >= n || n >= f.size()) return -1;
  std::vector<int> erased;
  for (int e : erasures)
    if (e >= 0 && e < n) erased.push_back(e);
  // A repeated index must count once: it would give the locator a double root, which the root
  // search below finds only once.
  std::sort(erased.begin(), erased.end());
  erased.erase(std::unique(erased.begin(), erased.end()), erased.end());
  const int rho = static_cast<int>(erased.size());
  if (rho > numEC) return -1;
  // Zeroed before the range check, so an out-of-field placeholder at an erased position does not
  // reject the block.
  for (int e : erased) received[e] = 0;
  for (int c : received)
    if (c < 0 || c >= f.size()) return -1;

  // received[i] is the coefficient of x^(n-1-i); S_j = r(g^j) for j = 1 .. numEC.
  TPoly syndromes(numEC);
  bool clean = true;
  for (int j = 0; j < numEC; ++j) {
    int value = 0;
    const int x = f.exp(j + 1);
    for (int c : received) value = f.add(f.multiply(value, x), c);
    syndromes[j] = value;
    clean = clean && value == 0;
  }
  if (clean) return 0;

  // Berlekamp-Massey started from the erasure locator, which it extends by the errors.
  TPoly lambda{1};
  for (int e : erased) {
    // Multiplies the locator by (1 - X x), where X is the position's power of the generator, so
    // the inverse of X becomes a root.
    const int x = f.exp(n - 1 - e);
    TPoly next(lambda.size() + 1, 0);
    for (size_t i = 0; i < lambda.size(); ++i) {
      next[i] = f.add(next[i], lambda[i]);
      next[i + 1] = f.subtract(next[i + 1], f.multiply(lambda[i], x));
    }
    lambda = std::move(next);
  }
  TPoly b = lambda;
  int length = rho;
  for (int r = rho + 1; r <= numEC; ++r) {
    // The discrepancy: zero when the current locator already predicts syndrome r.
    int delta = 0;
    for (int i = 0; i <= length && i < static_cast<int>(lambda.size()); ++i)
      if (r - 1 - i >= 0) delta = f.add(delta, f.multiply(lambda[i], syndromes[r - 1 - i]));
    TPoly shiftedB(b.size() + 1, 0);
    std::copy(b.begin(), b.end(), shiftedB.begin() + 1);
    if (delta == 0) {
      b = std::move(shiftedB);
      continue;
    }
    TPoly next(std::max(lambda.size(), shiftedB.size()), 0);
    for (size_t i = 0; i < next.size(); ++i) {
      const int l = i < lambda.size() ? lambda[i] : 0;
      const int s = i < shiftedB.size() ? shiftedB[i] : 0;
      next[i] = f.subtract(l, f.multiply(delta, s));
    }
    // The locator must lengthen here. With two erasures and r = 3, length goes from 2 to 3, making
    // room for one error. b takes the old lambda divided by delta, so lambda may be replaced only
    // afterwards.
    if (2 * length <= r + rho - 1) {
      const int inv = f.inverse(delta);
      b.assign(lambda.size(), 0);
      for (size_t i = 0; i < lambda.size(); ++i) b[i] = f.multiply(lambda[i], inv);
      length = r + rho - length;
    } else {
      b = std::move(shiftedB);
    }
    lambda = std::move(next);
  }
  // Padding can leave zero leading coefficients, which would overstate the degree.
  Trim(lambda);
  const int degree = static_cast<int>(lambda.size()) - 1;
  // With numEC = 8 and two erasures, length may reach 5: three errors cost 6 and the erasures 2.
  if (degree != length || 2 * (length - rho) + rho > numEC) return -1;

  // Omega = S * Lambda mod x^numEC; the value at position p is -Omega(X^-1) / Lambda'(X^-1).
  TPoly omega(numEC, 0);
  for (int i = 0; i < numEC; ++i)
    for (int j = 0; j <= i && j <= degree; ++j)
      omega[i] = f.add(omega[i], f.multiply(lambda[j], syndromes[i - j]));
  TPoly derivative(std::max(degree, 1), 0);
  for (int i = 1; i <= degree; ++i) derivative[i - 1] = f.multiply(lambda[i], i % f.size());

  int found = 0;
  for (int p = 0; p < n && found < degree; ++p) {
    const int xInverse = f.inverse(f.exp(p));
    if (Evaluate(f, lambda, xInverse) != 0) continue;
    ++found;
    const int denominator = Evaluate(f, derivative, xInverse);
    // Zero has no inverse, so a repeated root ends the attempt.
    if (denominator == 0) return -1;
    const int magnitude =
        f.subtract(0, f.multiply(Evaluate(f, omega, xInverse), f.inverse(denominator)));
    const int index = n - 1 - p;
    received[index] = f.subtract(received[index], magnitude);
  }
  if (found != degree) return -1;
  // A locator with the right number of roots can still be a miscorrection beyond the code's
  // reach; the corrected block must be a codeword.
  for (int j = 1; j <= numEC; ++j) {
    int value = 0;
    const int x = f.exp(j);
    for (int c : received) value = f.add(f.multiply(value, x), c);
    if (value != 0) return -1;
  }
  return found;
}

}  // namespace quillon
