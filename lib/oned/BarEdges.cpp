#include "oned/BarEdges.h"

#include <algorithm>
#include <cmath>

namespace quillon {
namespace {

// A turn has to exceed this part of the recent swings: noise within a bar stays below it, a
// narrow bar softened by blur stays above.
constexpr float kSwingFraction = 0.15f;
// Weight of the latest swing in the running swing.
constexpr float kSwingWeight = 0.35f;

// Turns smaller than this many times the pixel noise left in the profile are noise.
constexpr float kNoiseTurns = 4.0f;

// The first decile of the steps lag samples long in profile.
float StepDecile(std::span<const float> profile, size_t lag, std::vector<float>& steps) {
  steps.clear();
  for (size_t i = lag; i < profile.size(); ++i)
    steps.push_back(std::abs(profile[i] - profile[i - lag]));
  if (steps.empty()) return 0;
  const auto decile = steps.begin() + static_cast<ptrdiff_t>(steps.size() / 10);
  std::nth_element(steps.begin(), decile, steps.end());
  return *decile;
}

// The noise of profile from its smallest steps (the flat paper around a symbol): for
// Gaussian noise of deviation s a step between independent samples has deviation
// s * sqrt(2), whose first decile is 0.126 s * sqrt(2). Samples two apart share no pixels
// through the interpolation, but on bars two pixels wide every such step crosses an edge;
// neighbouring samples then still have steps within a bar, and understate the noise a
// little. The smaller of the two.
float NoiseOf(std::span<const float> profile, std::vector<float>& steps) {
  return std::min(StepDecile(profile, 2, steps), StepDecile(profile, 1, steps)) / 0.178f;
}

struct TExtreme {
  int index;
  float value;
  bool isMax;
};

// A turn at the ends of a line may be no edge at all but light falling off across the
// paper: its steepest step is a small part of its swing, where a blurred edge's is a third.
constexpr float kRampSteepness = 1.0f / 8;

bool IsRamp(std::span<const float> profile, const TExtreme& a, const TExtreme& b) {
  float steepest = 0;
  for (int i = a.index; i < b.index; ++i)
    steepest = std::max(steepest, std::abs(profile[static_cast<size_t>(i) + 1] -
                                           profile[static_cast<size_t>(i)]));
  return steepest < kRampSteepness * std::abs(b.value - a.value);
}

// Where profile crosses level between the extremes a and b: the middle of its first and its
// last crossing, each interpolated between samples.
float Crossing(std::span<const float> profile, const TExtreme& a, const TExtreme& b,
               float level) {
  const bool falling = a.isMax;
  float first = -1;
  float last = -1;
  for (int i = a.index; i < b.index; ++i) {
    const float u = profile[static_cast<size_t>(i)];
    const float v = profile[static_cast<size_t>(i) + 1];
    const bool crosses = falling ? (u >= level && v < level) : (u <= level && v > level);
    if (!crosses) continue;
    const float at = i + (u - level) / (u - v);
    if (first < 0) first = at;
    last = at;
  }
  if (first < 0) return (a.index + b.index) / 2.0f;
  return (first + last) / 2;
}

// Extremes on either side of an extreme (of its own kind: every second one) that may show
// the full paper or ink level of the elements around it: a run of narrow elements between
// two wide ones in DataBar's characters spans up to eight.
constexpr size_t kLevelReach = 8;
// An extreme short of that level by more than this part of the full contrast belongs to an
// element that blur kept from reaching it.
constexpr float kWeakShare = 0.25f;
// How far the crossing level may move from the middle of the edge's own extremes towards
// either of them, as a part of their difference.
constexpr float kLevelShift = 0.3f;

// The full level of the elements around extremes[at] (of its kind: paper for a maximum, ink
// for a minimum), among the extremes [first, last]: the mean of the furthest extremes of its
// kind within kLevelReach before and after it, which averages out light growing along the
// line, and so taken only with extremes on both sides; or its own value when that is further.
float FullLevel(std::span<const TExtreme> extremes, size_t at, size_t first, size_t last) {
  const bool isMax = extremes[at].isMax;
  const auto further = [&](float a, float b) { return isMax ? std::max(a, b) : std::min(a, b); };
  const float own = extremes[at].value;
  if (at < first + 2 || at + 2 > last) return own;
  float before = extremes[at - 2].value;
  for (size_t step = 4; step <= kLevelReach && at >= first + step; step += 2)
    before = further(before, extremes[at - step].value);
  float after = extremes[at + 2].value;
  for (size_t step = 4; step <= kLevelReach && at + step <= last; step += 2)
    after = further(after, extremes[at + step].value);
  return further(own, (before + after) / 2);
}

// The level at which the edge between extremes a and b is placed, given their full levels.
// Blur lowers a narrow element's swing, and the middle of its own weakened extreme and a full
// one beside it moves the edge outwards by a good part of a sample, while the middle of the
// full contrast stays where the edge is. So where one of the two is weak and the other full,
// the edge goes to the middle of the full levels; where both are weak or both full, as in a
// run of narrow bars and spaces, to the middle of its own. Held within kLevelShift of its own
// extremes so that a narrow element still crosses it.
float EdgeLevel(const TExtreme& a, const TExtreme& b, float fullA, float fullB) {
  const float contrast = std::abs(fullA - fullB);
  const bool weakA = std::abs(fullA - a.value) > kWeakShare * contrast;
  const bool weakB = std::abs(fullB - b.value) > kWeakShare * contrast;
  if (weakA == weakB) return (a.value + b.value) / 2;
  const float low = std::min(a.value, b.value), high = std::max(a.value, b.value);
  const float shift = kLevelShift * (high - low);
  return std::clamp((fullA + fullB) / 2, low + shift, high - shift);
}

}  // namespace

void FindBarEdges(std::span<const float> profile, float minSwing, std::vector<TBarEdge>& edges) {
  edges.clear();
  const int n = static_cast<int>(profile.size());
  if (n < 2) return;
  std::vector<float> steps;
  steps.reserve(profile.size());
  minSwing = std::max(minSwing, kNoiseTurns * NoiseOf(profile, steps));
  // The extremes in order, each turn past the threshold from the one before.
  std::vector<TExtreme> extremes;
  float swing = 0;
  const auto threshold = [&] { return std::max(minSwing, kSwingFraction * swing); };
  const auto commit = [&](const TExtreme& extreme) {
    if (!extremes.empty()) {
      const float latest = std::abs(extreme.value - extremes.back().value);
      swing = swing == 0 ? latest : swing + kSwingWeight * (latest - swing);
    }
    extremes.push_back(extreme);
  };

  // Before the first turn, the lowest and highest samples so far.
  TExtreme low{0, profile[0], false};
  TExtreme high{0, profile[0], true};
  int i = 1;
  for (; i < n; ++i) {
    const float v = profile[static_cast<size_t>(i)];
    if (v < low.value) low = {i, v, false};
    if (v > high.value) high = {i, v, true};
    if (high.value - low.value > threshold()) break;
  }
  if (i >= n) return;
  TExtreme candidate = high;
  if (high.index < low.index) {
    commit(high);
    candidate = low;
  } else {
    commit(low);
  }
  for (++i; i < n; ++i) {
    const float v = profile[static_cast<size_t>(i)];
    if (candidate.isMax ? v > candidate.value : v < candidate.value) {
      candidate.index = i;
      candidate.value = v;
    } else if (std::abs(candidate.value - v) > threshold()) {
      commit(candidate);
      candidate = {i, v, !candidate.isMax};
    }
  }
  commit(candidate);
  // Turns at either end that are light falling off across the paper make no edge.
  size_t first = 0;
  size_t last = extremes.size() - 1;
  if (last >= 1 && IsRamp(profile, extremes[0], extremes[1])) first = 1;
  if (last >= first + 2 && IsRamp(profile, extremes[last - 1], extremes[last])) --last;
  float fullBefore = FullLevel(extremes, first, first, last);
  for (size_t k = first; k < last; ++k) {
    const float fullAfter = FullLevel(extremes, k + 1, first, last);
    edges.push_back({Crossing(profile, extremes[k], extremes[k + 1],
                              EdgeLevel(extremes[k], extremes[k + 1], fullBefore, fullAfter)),
                     extremes[k].isMax});
    fullBefore = fullAfter;
  }
}

void InkEdges(std::span<const float> profile, std::vector<TBarEdge>& edges) {
  const int n = static_cast<int>(profile.size());
  const size_t count = edges.size();
  if (count < 4) return;
  // The lightest sample between two edges: the middle of a space.
  const auto lightest = [&](float from, float to) {
    const int first = std::clamp(static_cast<int>(std::ceil(from)), 0, n - 1);
    const int last = std::clamp(static_cast<int>(std::floor(to)), first, n - 1);
    int best = first;
    for (int i = first + 1; i <= last; ++i)
      if (profile[static_cast<size_t>(i)] > profile[static_cast<size_t>(best)]) best = i;
    return best;
  };
  // Bars, each between edge k (darkAfter) and k + 1; at either end of the edges the paper
  // begins a few samples out.
  constexpr int kPaperOut = 3;
  std::vector<TBarEdge> refined(edges);
  for (size_t k = 0; k + 1 < count; ++k) {
    if (!edges[k].darkAfter) continue;
    const int left = k > 0 ? lightest(edges[k - 1].position, edges[k].position)
                           : std::max(0, static_cast<int>(edges[k].position) - kPaperOut);
    const int right = k + 2 < count
                          ? lightest(edges[k + 1].position, edges[k + 2].position)
                          : std::min(n - 1, static_cast<int>(edges[k + 1].position) + kPaperOut + 1);
    // Paper and ink from the elements around: the lightest and darkest of the four runs on
    // either side, wide ones among them reaching the full contrast.
    const size_t from = k >= 4 ? k - 4 : 0;
    const size_t to = std::min(count - 1, k + 5);
    const int start = std::clamp(static_cast<int>(edges[from].position), 0, n - 1);
    const int end = std::clamp(static_cast<int>(std::ceil(edges[to].position)), start, n - 1);
    float paper = profile[static_cast<size_t>(start)];
    float ink = paper;
    for (int i = start; i <= end; ++i) {
      paper = std::max(paper, profile[static_cast<size_t>(i)]);
      ink = std::min(ink, profile[static_cast<size_t>(i)]);
    }
    if (paper - ink <= 0) return;
    // The space middles shared half and half with the bars beyond them.
    float sum = 0;
    float moment = 0;
    for (int i = left; i <= right; ++i) {
      float dark = std::clamp((paper - profile[static_cast<size_t>(i)]) / (paper - ink), 0.0f, 1.0f);
      if (i == left || i == right) dark /= 2;
      sum += dark;
      moment += dark * i;
    }
    if (sum <= 0) return;
    const float centre = moment / sum;
    refined[k].position = centre - sum / 2;
    refined[k + 1].position = centre + sum / 2;
  }
  // Keep the order: a bar may not reach past its neighbours' refined edges.
  for (size_t k = 1; k < count; ++k)
    if (refined[k].position <= refined[k - 1].position) return;
  edges.swap(refined);
}

float NarrowRunWidth(std::span<const TBarEdge> edges) {
  if (edges.size() < 3) return 0;
  std::vector<float> widths;
  widths.reserve(edges.size() - 1);
  for (size_t k = 1; k < edges.size(); ++k)
    widths.push_back(edges[k].position - edges[k - 1].position);
  const size_t at = widths.size() / 5;
  std::nth_element(widths.begin(), widths.begin() + static_cast<ptrdiff_t>(at), widths.end());
  return widths[at];
}

int BarRowScale(float narrow, int count, int maxBits) {
  if (count <= 0) return 1;
  const int wanted = static_cast<int>(std::lround(8 / std::max(narrow, 0.25f)));
  return std::clamp(std::min(wanted, maxBits / count), 1, 8);
}

void GroupEdges(std::span<const TBarEdge> edges, int count, float gapWidth, int minEdges,
                std::vector<TEdgeGroup>& groups) {
  groups.clear();
  size_t first = 0;
  for (size_t k = 0; k < edges.size(); ++k) {
    const bool gapAfter =
        k + 1 == edges.size() || edges[k + 1].position - edges[k].position > gapWidth;
    if (!gapAfter) continue;
    if (static_cast<int>(k - first + 1) >= minEdges) {
      const float from = first > 0 ? edges[first - 1].position : 0;
      const float to = k + 1 < edges.size() ? edges[k + 1].position : static_cast<float>(count);
      groups.push_back({first, k, from, to});
    }
    first = k + 1;
  }
}

void FillBarRow(std::span<const TBarEdge> edges, float from, int count, int scale,
                TBitArray& row) {
  const int size = count * scale;
  if (row.Size() != size) {
    row = TBitArray(size);
  } else {
    row.Clear();
  }
  const auto bit = [&](float position) {
    return std::clamp(static_cast<int>(std::lround((position - from) * scale)), 0, size);
  };
  int start = edges.empty() || edges.front().darkAfter ? -1 : 0;
  for (const TBarEdge& edge : edges) {
    if (edge.darkAfter) {
      start = bit(edge.position);
    } else if (start >= 0) {
      for (int x = start, to = bit(edge.position); x < to; ++x) row.SetBit(x, true);
      start = -1;
    }
  }
  if (start >= 0)
    for (int x = start; x < size; ++x) row.SetBit(x, true);
}

}  // namespace quillon
