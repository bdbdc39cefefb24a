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
float Crossing(std::span<const float> profile, const TExtreme& a, const TExtreme& b) {
  const float level = (a.value + b.value) / 2;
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

}  // namespace

void FindBarEdges(std::span<const float> profile, float minSwing, std::vector<TBarEdge>& edges) {
  edges.clear();
  const int n = static_cast<int>(profile.size());
  if (n < 2) return;
  std::vector<float> steps;
  steps.reserve(profile.size());
  minSwing = std::max(minSwing, kNoiseTurns * NoiseOf(profile, steps));
  // The extremes found so far: only the last is needed to place the next edge.
  TExtreme previous{};
  bool havePrevious = false;
  float swing = 0;
  const auto threshold = [&] { return std::max(minSwing, kSwingFraction * swing); };
  bool firstRamp = false;
  const auto commit = [&](const TExtreme& extreme) {
    if (havePrevious) {
      if (edges.empty()) firstRamp = IsRamp(profile, previous, extreme);
      edges.push_back({Crossing(profile, previous, extreme), previous.isMax});
      const float latest = std::abs(extreme.value - previous.value);
      swing = swing == 0 ? latest : swing + kSwingWeight * (latest - swing);
    }
    previous = extreme;
    havePrevious = true;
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
  const TExtreme last = previous;
  commit(candidate);
  if (edges.size() >= 2 && IsRamp(profile, last, candidate)) edges.pop_back();
  if (firstRamp && !edges.empty()) edges.erase(edges.begin());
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
