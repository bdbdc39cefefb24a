#include "databar/DataBarRow.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "databar/DataBarCharacters.h"

namespace quillon {
namespace {

// The checksum weights: powers of 3 modulo the checksum's modulus, one an element.
template <int kModulus, int kCount>
const std::array<int, kCount>& Weights() {
  static const std::array<int, kCount> weights = [] {
    std::array<int, kCount> w{};
    int value = 1;
    for (int& x : w) {
      x = value;
      value = value * 3 % kModulus;
    }
    return w;
  }();
  return weights;
}

// DataBar Limited's check characters, 14 elements of 18 modules, by checksum value.
constexpr int kLimitedChecks[89][14] = {
    {1,1,1,1,1,1,1,1,1,1,3,3,1,1},
    {1,1,1,1,1,1,1,1,1,2,3,2,1,1},
    {1,1,1,1,1,1,1,1,1,3,3,1,1,1},
    {1,1,1,1,1,1,1,2,1,1,3,2,1,1},
    {1,1,1,1,1,1,1,2,1,2,3,1,1,1},
    {1,1,1,1,1,1,1,3,1,1,3,1,1,1},
    {1,1,1,1,1,2,1,1,1,1,3,2,1,1},
    {1,1,1,1,1,2,1,1,1,2,3,1,1,1},
    {1,1,1,1,1,2,1,2,1,1,3,1,1,1},
    {1,1,1,1,1,3,1,1,1,1,3,1,1,1},
    {1,1,1,2,1,1,1,1,1,1,3,2,1,1},
    {1,1,1,2,1,1,1,1,1,2,3,1,1,1},
    {1,1,1,2,1,1,1,2,1,1,3,1,1,1},
    {1,1,1,2,1,2,1,1,1,1,3,1,1,1},
    {1,1,1,3,1,1,1,1,1,1,3,1,1,1},
    {1,2,1,1,1,1,1,1,1,1,3,2,1,1},
    {1,2,1,1,1,1,1,1,1,2,3,1,1,1},
    {1,2,1,1,1,1,1,2,1,1,3,1,1,1},
    {1,2,1,1,1,2,1,1,1,1,3,1,1,1},
    {1,2,1,2,1,1,1,1,1,1,3,1,1,1},
    {1,3,1,1,1,1,1,1,1,1,3,1,1,1},
    {1,1,1,1,1,1,1,1,2,1,2,3,1,1},
    {1,1,1,1,1,1,1,1,2,2,2,2,1,1},
    {1,1,1,1,1,1,1,1,2,3,2,1,1,1},
    {1,1,1,1,1,1,1,2,2,1,2,2,1,1},
    {1,1,1,1,1,1,1,2,2,2,2,1,1,1},
    {1,1,1,1,1,1,1,3,2,1,2,1,1,1},
    {1,1,1,1,1,2,1,1,2,1,2,2,1,1},
    {1,1,1,1,1,2,1,1,2,2,2,1,1,1},
    {1,1,1,1,1,2,1,2,2,1,2,1,1,1},
    {1,1,1,1,1,3,1,1,2,1,2,1,1,1},
    {1,1,1,2,1,1,1,1,2,1,2,2,1,1},
    {1,1,1,2,1,1,1,1,2,2,2,1,1,1},
    {1,1,1,2,1,1,1,2,2,1,2,1,1,1},
    {1,1,1,2,1,2,1,1,2,1,2,1,1,1},
    {1,1,1,3,1,1,1,1,2,1,2,1,1,1},
    {1,2,1,1,1,1,1,1,2,1,2,2,1,1},
    {1,2,1,1,1,1,1,1,2,2,2,1,1,1},
    {1,2,1,1,1,1,1,2,2,1,2,1,1,1},
    {1,2,1,1,1,2,1,1,2,1,2,1,1,1},
    {1,2,1,2,1,1,1,1,2,1,2,1,1,1},
    {1,3,1,1,1,1,1,1,2,1,2,1,1,1},
    {1,1,1,1,1,1,1,1,3,1,1,3,1,1},
    {1,1,1,1,1,1,1,1,3,2,1,2,1,1},
    {1,1,1,1,1,1,1,2,3,1,1,2,1,1},
    {1,1,1,2,1,1,1,1,3,1,1,2,1,1},
    {1,2,1,1,1,1,1,1,3,1,1,2,1,1},
    {1,1,1,1,1,1,2,1,1,1,2,3,1,1},
    {1,1,1,1,1,1,2,1,1,2,2,2,1,1},
    {1,1,1,1,1,1,2,1,1,3,2,1,1,1},
    {1,1,1,1,1,1,2,2,1,1,2,2,1,1},
    {1,1,1,2,1,1,2,1,1,1,2,2,1,1},
    {1,1,1,2,1,1,2,1,1,2,2,1,1,1},
    {1,1,1,2,1,1,2,2,1,1,2,1,1,1},
    {1,1,1,2,1,2,2,1,1,1,2,1,1,1},
    {1,1,1,3,1,1,2,1,1,1,2,1,1,1},
    {1,2,1,1,1,1,2,1,1,1,2,2,1,1},
    {1,2,1,1,1,1,2,1,1,2,2,1,1,1},
    {1,2,1,2,1,1,2,1,1,1,2,1,1,1},
    {1,1,1,1,2,1,1,1,1,1,2,3,1,1},
    {1,1,1,1,2,1,1,1,1,2,2,2,1,1},
    {1,1,1,1,2,1,1,1,1,3,2,1,1,1},
    {1,1,1,1,2,1,1,2,1,1,2,2,1,1},
    {1,1,1,1,2,1,1,2,1,2,2,1,1,1},
    {1,1,1,1,2,2,1,1,1,1,2,2,1,1},
    {1,2,1,1,2,1,1,1,1,1,2,2,1,1},
    {1,2,1,1,2,1,1,1,1,2,2,1,1,1},
    {1,2,1,1,2,1,1,2,1,1,2,1,1,1},
    {1,2,1,1,2,2,1,1,1,1,2,1,1,1},
    {1,2,1,2,2,1,1,1,1,1,2,1,1,1},
    {1,3,1,1,2,1,1,1,1,1,2,1,1,1},
    {1,1,2,1,1,1,1,1,1,1,2,3,1,1},
    {1,1,2,1,1,1,1,1,1,2,2,2,1,1},
    {1,1,2,1,1,1,1,1,1,3,2,1,1,1},
    {1,1,2,1,1,1,1,2,1,1,2,2,1,1},
    {1,1,2,1,1,1,1,2,1,2,2,1,1,1},
    {1,1,2,1,1,1,1,3,1,1,2,1,1,1},
    {1,1,2,1,1,2,1,1,1,1,2,2,1,1},
    {1,1,2,1,1,2,1,1,1,2,2,1,1,1},
    {1,1,2,2,1,1,1,1,1,1,2,2,1,1},
    {2,1,1,1,1,1,1,1,1,2,2,2,1,1},
    {2,1,1,1,1,1,1,1,1,3,2,1,1,1},
    {2,1,1,1,1,1,1,2,1,1,2,2,1,1},
    {2,1,1,1,1,1,1,2,1,2,2,1,1,1},
    {2,1,1,1,1,1,1,3,1,1,2,1,1,1},
    {2,1,1,1,1,2,1,1,1,2,2,1,1,1},
    {2,1,1,1,1,2,1,2,1,1,2,1,1,1},
    {2,1,1,2,1,1,1,1,1,2,2,1,1,1},
    {2,1,1,1,1,1,1,1,2,2,1,2,1,1}

};

// Copies count runs from runs[from], backwards when reversed, into out, each corrected as the
// finder's widths tell (bars are the even runs).
void Take(std::span<const int> runs, size_t from, size_t count, bool reversed,
          const TFinderMatch& finder, float* out) {
  for (size_t i = 0; i < count; ++i) {
    const size_t k = reversed ? from + count - 1 - i : from + i;
    out[i] = finder.Corrected(static_cast<float>(runs[k]), k % 2 == 0);
  }
}

float Sum(const float* widths, int count) { return std::accumulate(widths, widths + count, 0.0f); }

// A character's size agrees with the finder's: within a third either way.
bool SameScale(float pixels, int modules, float unit) {
  const float ratio = pixels / (modules * unit);
  return ratio > 0.75f && ratio < 1.33f;
}

// The value and module widths of a character of pixel widths, or false.
bool ReadCharacter(const float* pixels, TDataBarCharacter kind, int* modules, int& value) {
  const size_t n = static_cast<size_t>(ElementsOf(kind));
  if (!ToModules({pixels, n}, kind, {modules, n})) return false;
  const auto v = CharacterValue({modules, n}, kind);
  if (!v) return false;
  value = *v;
  return true;
}

template <size_t N>
int Weighted(const int* modules, const std::array<int, N>& weights, size_t first, int modulus) {
  int sum = 0;
  for (size_t i = 0; i < 8; ++i) sum += modules[i] * weights[first + i];
  return sum % modulus;
}

// The guard beyond a symbol's outer character, `near` the run next to it and `far` the one
// after (either may lie past the row's ends): a one-module bar, then space, in front of a
// left half; a one-module space, then a one-module bar, behind a right half.
bool Guarded(std::span<const int> runs, long near, long far, bool leftHalf, float unit) {
  const long n = static_cast<long>(runs.size());
  const auto module = [&](long k) { return k >= 0 && k < n && runs[k] > 0.4f * unit && runs[k] < 2.0f * unit; };
  return leftHalf ? module(near) : module(near) && module(far);
}

}  // namespace

void RunPositions(std::span<const int> runs, float offset, std::span<float> at) {
  float x = offset;
  for (size_t i = 0; i < runs.size(); ++i) {
    at[i] = x;
    x += runs[i];
  }
  at[runs.size()] = x;
}

void FindOmniPairs(std::span<const int> runs, std::span<const float> at, std::vector<TOmniPair>& out) {
  const size_t n = runs.size();
  if (n < 21) return;
  const auto& weights = Weights<79, 32>();
  for (size_t i = 8; i + 13 <= n; ++i) {
    const auto match = MatchFinder(runs.subspan(i, 5), i % 2 == 0, kOmniFinders);
    if (!match) continue;
    const float unit = std::accumulate(runs.begin() + i, runs.begin() + i + 5, 0) / 15.0f;
    float outerPixels[8], innerPixels[8];
    int outer[8], inner[8];
    Take(runs, match->reversed ? i + 5 : i - 8, 8, match->reversed, *match, outerPixels);
    Take(runs, match->reversed ? i - 8 : i + 5, 8, !match->reversed, *match, innerPixels);
    if (!SameScale(Sum(outerPixels, 8), 16, unit) || !SameScale(Sum(innerPixels, 8), 15, unit))
      continue;
    int outerValue, innerValue;
    if (!ReadCharacter(outerPixels, TDataBarCharacter::OMNI_OUTER, outer, outerValue) ||
        !ReadCharacter(innerPixels, TDataBarCharacter::OMNI_INNER, inner, innerValue))
      continue;
    // The finder's first element is a space in the left half, a bar in the right (runs
    // alternate from a bar).
    const size_t first = match->reversed ? i + 4 : i;
    const bool left = first % 2 == 1;
    const long near = match->reversed ? static_cast<long>(i) + 13 : static_cast<long>(i) - 9;
    if (!Guarded(runs, near, match->reversed ? near + 1 : near - 1, left, unit)) continue;
    TOmniPair pair;
    pair.left = left;
    pair.value = outerValue * 1597 + innerValue;
    pair.finder = match->pattern;
    const size_t base = pair.left ? 0 : 16;
    pair.checksum = (Weighted(outer, weights, base, 79) + Weighted(inner, weights, base + 8, 79)) % 79;
    pair.outer = match->reversed ? at[i + 13] : at[i - 8];
    pair.inner = match->reversed ? at[i - 8] : at[i + 13];
    out.push_back(pair);
  }
}

void FindExpandedPairs(std::span<const int> runs, std::span<const float> at,
                       std::vector<TExpandedPair>& out) {
  const size_t n = runs.size();
  if (n < 13) return;
  const auto& weights = Weights<211, 8 * 24>();
  for (size_t i = 0; i + 5 <= n; ++i) {
    const auto match = MatchFinder(runs.subspan(i, 5), i % 2 == 0, kExpandedFinders);
    if (!match) continue;
    // The finder's first element is a space in the pairs whose finder reads forward (A1, B1
    // ...), a bar in the others; with the way it lies that tells which side the pair's first
    // character is on.
    const size_t first = match->reversed ? i + 4 : i;
    const bool second = first % 2 == 0;
    const bool leftFirst = match->reversed == second;
    const bool hasBefore = i >= 8, hasAfter = i + 13 <= n;
    if (!(leftFirst ? hasBefore : hasAfter)) continue;
    const float unit = std::accumulate(runs.begin() + i, runs.begin() + i + 5, 0) / 15.0f;
    float leftPixels[8], rightPixels[8];
    int left[8], right[8];
    Take(runs, leftFirst ? i - 8 : i + 5, 8, !leftFirst, *match, leftPixels);
    TExpandedPair pair;
    pair.finder = 2 * match->pattern + (second ? 1 : 0);
    if (!SameScale(Sum(leftPixels, 8), 17, unit) ||
        !ReadCharacter(leftPixels, TDataBarCharacter::EXPANDED, left, pair.leftValue))
      continue;
    // The first pair's check character follows the symbol's left guard.
    const long near = leftFirst ? static_cast<long>(i) - 9 : static_cast<long>(i) + 13;
    if (pair.finder == 0 && !Guarded(runs, near, 0, true, unit)) continue;
    if (leftFirst ? hasAfter : hasBefore) {
      Take(runs, leftFirst ? i + 5 : i - 8, 8, leftFirst, *match, rightPixels);
      if (!SameScale(Sum(rightPixels, 8), 17, unit) ||
          !ReadCharacter(rightPixels, TDataBarCharacter::EXPANDED, right, pair.rightValue))
        pair.rightValue = -1;
    }
    // Each character's weights follow from its finder and side; the first pair's left
    // character is the check character, outside the sum.
    if (pair.finder > 0) pair.leftChecksum = Weighted(left, weights, 8 * (2 * pair.finder - 1), 211);
    if (pair.rightValue >= 0) pair.rightChecksum = Weighted(right, weights, 8 * 2 * pair.finder, 211);
    const bool whole = pair.rightValue >= 0;
    pair.start = leftFirst ? at[i - 8] : at[i + 13];
    pair.end = leftFirst ? at[whole ? i + 13 : i + 5] : at[whole ? i - 8 : i];
    out.push_back(pair);
  }
}

void FindLimitedSymbols(std::span<const int> runs, std::span<const float> at,
                        std::vector<TLimitedSymbol>& out) {
  const size_t n = runs.size();
  if (n < 44) return;
  const auto& weights = Weights<89, 28>();
  // The guard bar before the first character is at k, bars being the even runs; read
  // backwards, the symbol's last space and bar come first.
  for (size_t k = 0; k + 44 <= n; k += 2) {
    for (const bool reversed : {false, true}) {
      const size_t first = reversed ? k + 2 : k + 1;
      if (first + 43 > n) continue;
      const float width = at[first + 42] - at[first];
      const float unit = width / 70;
      if (runs[k] > 1.7f * unit || runs[k] < 0.5f * unit) continue;
      // The symbol ends in a space of five modules and more; the start needs none.
      if (reversed ? k > 0 && runs[k - 1] < 4 * unit : first + 44 < n && runs[first + 44] < 4 * unit)
        continue;
      if (reversed && runs[k + 1] > 1.6f * unit) continue;
      // No finder: the guards' one-module bars and the space before the right one stand for
      // the narrow elements, the bars' spread for the wide ones, then a few spreads are tried.
      const size_t otherBar = reversed ? first + 42 : first + 43;
      const float narrowBar = otherBar < n ? (runs[k] + runs[otherBar]) / 2.0f : runs[k];
      const float narrowSpace = static_cast<float>(reversed ? runs[k + 1] : runs[first + 42]);
      const float guardSpread = std::clamp(narrowBar / unit - 1, -0.6f, 0.6f);
      long long value = -1;
      for (const float spread : {guardSpread, 0.0f, 0.3f, -0.3f}) {
        float pixels[3][14];
        int modules[3][14];
        const TFinderMatch widths{.spread = spread * unit, .unit = unit, .narrowBar = narrowBar,
                                  .narrowSpace = narrowSpace};
        for (int c = 0; c < 3; ++c)
          Take(runs, first + 14 * c, 14, reversed, widths, pixels[reversed ? 2 - c : c]);
        if (!SameScale(Sum(pixels[0], 14), 26, unit) || !SameScale(Sum(pixels[1], 14), 18, unit) ||
            !SameScale(Sum(pixels[2], 14), 26, unit))
          break;
        int leftValue, rightValue;
        if (!ReadCharacter(pixels[0], TDataBarCharacter::LIMITED, modules[0], leftValue) ||
            !ReadCharacter(pixels[2], TDataBarCharacter::LIMITED, modules[2], rightValue))
          continue;
        int checksum = 0;
        for (int i = 0; i < 14; ++i)
          checksum += modules[0][i] * weights[i] + modules[2][i] * weights[14 + i];
        checksum %= 89;
        // The check character's widths, each rounded to the nearest module, must be the
        // checksum's pattern exactly.
        const float checkUnit = Sum(pixels[1], 14) / 18.0f;
        bool same = true;
        for (int i = 0; i < 14 && same; ++i)
          same = std::lround(pixels[1][i] / checkUnit) == kLimitedChecks[checksum][i];
        if (!same) continue;
        value = static_cast<long long>(leftValue) * 2013571 + rightValue;
        break;
      }
      if (value < 0) continue;
      TLimitedSymbol symbol;
      symbol.value = value;
      symbol.start = reversed ? at[first + 42] : at[first];
      symbol.end = reversed ? at[first] : at[first + 42];
      out.push_back(symbol);
      k += 42;
      break;
    }
  }
}

}  // namespace quillon
