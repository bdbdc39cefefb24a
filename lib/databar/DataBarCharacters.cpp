#include "databar/DataBarCharacters.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quillon {
namespace {

// The largest error, in modules, of any finder element once its pattern is fitted.
constexpr float kFinderTolerance = 0.45f;
// The largest spread fitted, in modules: more leaves a one-module space no width, and no
// such print reads.
constexpr float kMaxSpread = 0.6f;

// One value group: the values from start on have odd and even elements of these module
// sums, no element wider than its widest, and tOdd by tEven combinations.
struct TGroup {
  int start;
  int oddModules;
  int evenModules;
  int widestOdd;
  int widestEven;
  int tOdd;
  int tEven;
};

constexpr TGroup kOuter[] = {{0, 12, 4, 8, 1, 161, 1},
                             {161, 10, 6, 6, 3, 80, 10},
                             {961, 8, 8, 4, 5, 31, 34},
                             {2015, 6, 10, 3, 6, 10, 70},
                             {2715, 4, 12, 1, 8, 1, 126}};
constexpr TGroup kInner[] = {{0, 5, 10, 2, 7, 4, 84},
                             {336, 7, 8, 4, 5, 20, 35},
                             {1036, 9, 6, 6, 3, 48, 10},
                             {1516, 11, 4, 8, 1, 81, 1}};
constexpr TGroup kExpanded[] = {{0, 12, 5, 7, 2, 87, 4},
                                {348, 10, 7, 5, 4, 52, 20},
                                {1388, 8, 9, 4, 5, 30, 52},
                                {2948, 6, 11, 3, 6, 10, 104},
                                {3988, 4, 13, 1, 8, 1, 204}};
constexpr TGroup kLimited[] = {{0, 17, 9, 6, 3, 6538, 28},
                               {183064, 13, 13, 5, 4, 875, 728},
                               {820064, 9, 17, 3, 6, 28, 6454},
                               {1000776, 15, 11, 5, 4, 2415, 203},
                               {1491021, 11, 15, 4, 5, 203, 2408},
                               {1979845, 19, 7, 8, 1, 17094, 1},
                               {1996939, 7, 19, 1, 8, 1, 16632}};

struct TKind {
  int modules;
  int elements;
  int oddParity;  // the parity of the odd elements' module sum
  std::span<const TGroup> groups;
  bool oddNoNarrow;
  bool evenNoNarrow;
  bool evenMajor;  // the value counts the even combination first (inner characters)
};

const TKind& KindOf(TDataBarCharacter kind) {
  static constexpr TKind kKinds[] = {
      {16, 8, 0, kOuter, true, false, false},
      {15, 8, 1, kInner, false, true, true},
      {17, 8, 0, kExpanded, false, true, false},
      {26, 14, 1, kLimited, true, false, false},
  };
  return kKinds[static_cast<int>(kind)];
}

int Binomial(int n, int r) {
  if (n < 0 || r < 0 || r > n) return 0;
  r = std::min(r, n - r);
  long long value = 1;
  for (int i = 1; i <= r; ++i) value = value * (n - r + i) / i;
  return static_cast<int>(value);
}

// The value of one side's widths, or -1 when they break the group's rules.
int SideValue(std::span<const int> widths, int maxWidth, bool noNarrow, int count) {
  bool narrow = false;
  for (int w : widths) {
    if (w < 1 || w > maxWidth) return -1;
    narrow = narrow || w == 1;
  }
  if (!noNarrow && !narrow) return -1;
  const int value = CombinationValue(widths, maxWidth, noNarrow);
  return value < count ? value : -1;
}

}  // namespace

int ModulesOf(TDataBarCharacter kind) { return KindOf(kind).modules; }
int ElementsOf(TDataBarCharacter kind) { return KindOf(kind).elements; }

int CombinationValue(std::span<const int> widths, int maxWidth, bool noNarrow) {
  const int elements = static_cast<int>(widths.size());
  int n = std::accumulate(widths.begin(), widths.end(), 0);
  int value = 0;
  unsigned narrowMask = 0;
  for (int bar = 0; bar < elements - 1; ++bar) {
    int width = 1;
    narrowMask |= 1u << bar;
    for (; width < widths[bar]; ++width, narrowMask &= ~(1u << bar)) {
      // The combinations of the remaining elements after one of this width...
      int sub = Binomial(n - width - 1, elements - bar - 2);
      // ... less those without a narrow element, when one is required...
      if (!noNarrow && narrowMask == 0 && n - width - (elements - bar - 1) >= elements - bar - 1)
        sub -= Binomial(n - width - (elements - bar), elements - bar - 2);
      // ... and less those with an element over the widest.
      if (elements - bar - 1 > 1) {
        int wider = 0;
        for (int widest = n - width - (elements - bar - 2); widest > maxWidth; --widest)
          wider += Binomial(n - width - widest - 1, elements - bar - 3);
        sub -= wider * (elements - 1 - bar);
      } else if (n - width > maxWidth) {
        --sub;
      }
      value += sub;
    }
    n -= width;
  }
  return value;
}

bool ToModules(std::span<const float> pixels, TDataBarCharacter character, std::span<int> out) {
  const TKind& kind = KindOf(character);
  const int n = static_cast<int>(pixels.size());
  const float total = std::accumulate(pixels.begin(), pixels.end(), 0.0f);
  if (total < kind.modules) return false;
  const float unit = total / kind.modules;
  float error[14];
  int sums[2] = {0, 0};
  for (int i = 0; i < n; ++i) {
    const float modules = pixels[i] / unit;
    out[i] = std::max(1, static_cast<int>(std::lround(modules)));
    error[i] = modules - out[i];  // positive: the element is wider than its modules
    sums[i % 2] += out[i];
  }
  // Moves one module onto (delta 1) or off (-1) the element of the given side whose
  // rounding it fits best; false when no element can give one up.
  const auto move = [&](int side, int delta) {
    int best = -1;
    for (int i = side; i < n; i += 2) {
      if (delta < 0 && out[i] == 1) continue;
      if (best < 0 || error[i] * delta > error[best] * delta) best = i;
    }
    if (best < 0) return false;
    out[best] += delta;
    error[best] -= delta;
    sums[side] += delta;
    return true;
  };
  // How well a module fits added to (delta 1) or taken from (-1) the side: the largest error
  // in that direction.
  const auto fit = [&](int side, int delta) {
    float best = -1e9f;
    for (int i = side; i < n; i += 2)
      if (delta > 0 || out[i] > 1) best = std::max(best, error[i] * delta);
    return best;
  };
  const int excess = sums[0] + sums[1] - kind.modules;
  const bool oddWrong = sums[0] % 2 != kind.oddParity;
  bool moved = true;
  if (excess == 0 && oddWrong) {
    if (fit(0, 1) + fit(1, -1) >= fit(0, -1) + fit(1, 1))
      moved = move(0, 1) && move(1, -1);
    else
      moved = move(0, -1) && move(1, 1);
  } else if (excess == 1 || excess == -1) {
    moved = move(oddWrong ? 0 : 1, -excess);
  } else if (excess != 0) {
    return false;
  }
  if (!moved) return false;
  // An element off its modules by this much is no element of this character.
  for (int i = 0; i < n; ++i)
    if (std::abs(error[i]) > 0.7f) return false;
  return true;
}

std::optional<int> CharacterValue(std::span<const int> modules, TDataBarCharacter character) {
  const TKind& kind = KindOf(character);
  const int half = kind.elements / 2;
  int odd[7], even[7];
  int oddSum = 0, evenSum = 0;
  for (int i = 0; i < half; ++i) {
    odd[i] = modules[2 * i];
    even[i] = modules[2 * i + 1];
    oddSum += odd[i];
    evenSum += even[i];
  }
  for (const TGroup& group : kind.groups) {
    if (group.oddModules != oddSum || group.evenModules != evenSum) continue;
    const int vOdd = SideValue({odd, static_cast<size_t>(half)}, group.widestOdd,
                               kind.oddNoNarrow, group.tOdd);
    const int vEven = SideValue({even, static_cast<size_t>(half)}, group.widestEven,
                                kind.evenNoNarrow, group.tEven);
    if (vOdd < 0 || vEven < 0) return std::nullopt;
    return kind.evenMajor ? group.start + vEven * group.tOdd + vOdd
                          : group.start + vOdd * group.tEven + vEven;
  }
  return std::nullopt;
}

std::optional<TFinderMatch> MatchFinder(std::span<const int> runs, bool firstBar,
                                        std::span<const std::array<int, 5>> finders) {
  const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
  if (total < 15) return std::nullopt;
  // The two narrow elements (3.2 of 15 modules at most) sit at one end: the cheap test that
  // rejects most runs. A bar and a space, so ink spread leaves their sum alone.
  const bool narrowLast = 75 * (runs[3] + runs[4]) < 16 * total;
  const bool narrowFirst = 75 * (runs[0] + runs[1]) < 16 * total;
  if (narrowLast == narrowFirst) return std::nullopt;
  const bool reversed = narrowFirst;
  // Widths are modules times the unit, plus the spread on bars and less it on spaces: each
  // pattern's unit and spread fitted by least squares over the five elements, the pattern
  // that leaves the smallest worst element taken. Printers and blur spread bars by up to
  // half a module, which on its own would move every element as far as a neighbouring
  // pattern.
  float c[5];
  float sumCR = 0;
  for (int i = 0; i < 5; ++i) {
    c[i] = (i % 2 == 0) == firstBar ? 1.0f : -1.0f;
    sumCR += c[i] * runs[i];
  }
  float best = 1e9f;
  TFinderMatch match{-1, reversed, 0};
  for (size_t p = 0; p < finders.size(); ++p) {
    // Each element measures its modules give or take the largest spread and error, so the
    // two wide elements' ratio rules out most patterns before their fit.
    const float b = static_cast<float>(finders[p][1]), w = static_cast<float>(finders[p][2]);
    const float rb = static_cast<float>(runs[reversed ? 3 : 1]), rw = static_cast<float>(runs[2]);
    constexpr float kOff = kMaxSpread + kFinderTolerance;
    if (rw * (b + kOff) < rb * (w - kOff) || (b > kOff && rw * (b - kOff) > rb * (w + kOff))) continue;
    float m[5];
    float mm = 0, mc = 0, mr = 0;
    for (int i = 0; i < 5; ++i) {
      m[i] = static_cast<float>(finders[p][reversed ? 4 - i : i]);
      mm += m[i] * m[i];
      mc += m[i] * c[i];
      mr += m[i] * runs[i];
    }
    const float determinant = mm * 5 - mc * mc;
    float unit = (mr * 5 - mc * sumCR) / determinant;
    float spread = (mm * sumCR - mc * mr) / determinant;
    if (unit <= 0) continue;
    const float limit = kMaxSpread * unit;
    if (std::abs(spread) > limit) {
      spread = std::clamp(spread, -limit, limit);
      unit = (mr - spread * mc) / mm;
    }
    float worst = 0;
    for (int i = 0; i < 5; ++i)
      worst = std::max(worst, std::abs(runs[i] - unit * m[i] - spread * c[i]) / unit);
    if (worst < best) {
      best = worst;
      match.pattern = static_cast<int>(p);
      match.spread = spread;
      match.unit = unit;
    }
  }
  // The narrow bar and space: the last two elements, or the first two reversed.
  for (int i = reversed ? 0 : 3; i < (reversed ? 2 : 5); ++i)
    (c[i] > 0 ? match.narrowBar : match.narrowSpace) = static_cast<float>(runs[i]);
  // Neighbouring patterns differ by two modules in two elements: a fitted pattern within
  // well under a module of every element is that one.
  if (best > kFinderTolerance) return std::nullopt;
  return match;
}

float TFinderMatch::Corrected(float width, bool bar) const {
  const float shift = bar ? spread : -spread;
  if (unit <= 0) return width - shift;
  const float narrow = bar ? narrowBar : narrowSpace;
  const float two = 2 * unit + shift;  // a two-module element as measured
  if (narrow <= 0 || narrow >= two || width >= two) return width - shift;
  if (width <= narrow) return width * unit / narrow;
  return unit + (width - narrow) * unit / (two - narrow);
}

}  // namespace quillon
