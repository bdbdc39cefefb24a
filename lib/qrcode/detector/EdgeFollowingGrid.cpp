#include "qrcode/detector/EdgeFollowingGrid.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/GridSampler.h"

namespace quillon {
namespace {

// Grey samples along the line between two module centres when looking for their border.
constexpr int kProfileSamples = 16;
// A module moves only where at least this many border offsets were measured within reach.
constexpr int kMinBorders = 3;
// Grey levels two neighbouring modules must differ by for their border to count.
constexpr double kMinContrast = 12.0;
// The share of the measured offset applied per round: damps the pull of a wrong border.
constexpr double kStep = 0.8;
// Module means for the threshold of each module: the window within this many of it.
constexpr int kThresholdReach = 3;
// A module is doubtful within this share of its neighbourhood's mean distance from the
// threshold, or at least this grey (a highlight hides what lies under it).
constexpr double kDoubtShare = 0.33;
constexpr double kSaturated = 250.0;

// Where along a to b (0 to 1) the grey first crosses level nearest the middle, or nothing
// when it does not.
std::optional<double> crossing(const uint8_t* grey, int width, int height, PointF a, PointF b,
                               double level) {
  double previous = 0, best = -1;
  for (int k = 0; k <= kProfileSamples; ++k) {
    const double t = static_cast<double>(k) / kProfileSamples;
    const std::optional<double> g = greyAt(grey, width, height, a + t * (b - a));
    if (!g) return std::nullopt;
    if (k > 0 && (previous - level) * (*g - level) <= 0 && previous != *g) {
      const double at = (k - 1 + (previous - level) / (previous - *g)) / kProfileSamples;
      if (best < 0 || std::abs(at - 0.5) < std::abs(best - 0.5)) best = at;
    }
    previous = *g;
  }
  if (best < 0) return std::nullopt;
  return best;
}

// Sums of values over the window of reach modules about every module of an n x n grid.
std::vector<double> windowSums(const std::vector<double>& values, int n, int reach) {
  std::vector<double> table(static_cast<size_t>(n + 1) * (n + 1), 0.0);
  const auto t = [&](int x, int y) -> double& { return table[static_cast<size_t>(y) * (n + 1) + x]; };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      t(x + 1, y + 1) = values[static_cast<size_t>(y) * n + x] + t(x, y + 1) + t(x + 1, y) - t(x, y);
  std::vector<double> sums(values.size());
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int x0 = std::max(0, x - reach), x1 = std::min(n, x + reach + 1);
      const int y0 = std::max(0, y - reach), y1 = std::min(n, y + reach + 1);
      sums[static_cast<size_t>(y) * n + x] = t(x1, y1) - t(x0, y1) - t(x1, y0) + t(x0, y0);
    }
  return sums;
}

// The mean grey of a 3 x 3 lattice over the middle half of module (x, y), its axes from the
// neighbouring centres: a crease or speck across the module weighs a ninth.
std::optional<double> areaGrey(const uint8_t* grey, int width, int height,
                               const std::vector<PointF>& centres, int n, int x, int y) {
  const auto at = [&](int u, int v) { return centres[static_cast<size_t>(v) * n + u]; };
  const PointF across = 1.0 / ((x > 0) + (x + 1 < n)) *
                        (at(std::min(x + 1, n - 1), y) - at(std::max(x - 1, 0), y));
  const PointF down = 1.0 / ((y > 0) + (y + 1 < n)) *
                      (at(x, std::min(y + 1, n - 1)) - at(x, std::max(y - 1, 0)));
  double sum = 0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      const std::optional<double> g =
          greyAt(grey, width, height, at(x, y) + (0.25 * i) * across + (0.25 * j) * down);
      if (!g) return std::nullopt;
      sum += *g;
    }
  return sum / 9;
}

}  // namespace

bool FollowModuleEdges(const uint8_t* grey, int width, int height, int dimension,
                       std::vector<PointF>& centres, int rounds, int reach) {
  const int n = dimension;
  const size_t cells = static_cast<size_t>(n) * n;
  std::vector<PointF> moved = centres;
  std::vector<double> values(cells), ones(cells, 1.0);
  const std::vector<double> counts = windowSums(ones, n, kThresholdReach);
  std::vector<double> sumU(cells), countU(cells), sumV(cells), countV(cells);
  const auto index = [n](int x, int y) { return static_cast<size_t>(y) * n + x; };
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < cells; ++i) {
      const std::optional<double> g = greyAt(grey, width, height, moved[i]);
      if (!g) return false;
      values[i] = *g;
    }
    const std::vector<double> means = windowSums(values, n, kThresholdReach);
    std::fill(sumU.begin(), sumU.end(), 0.0);
    std::fill(countU.begin(), countU.end(), 0.0);
    std::fill(sumV.begin(), sumV.end(), 0.0);
    std::fill(countV.begin(), countV.end(), 0.0);
    // Each border between unlike neighbours: its offset from half-way, in modules, for both.
    const auto measure = [&](size_t a, size_t b, std::vector<double>& sum,
                             std::vector<double>& count) {
      const double level = 0.5 * (means[a] / counts[a] + means[b] / counts[b]);
      if ((values[a] < level) == (values[b] < level)) return;
      if (std::abs(values[a] - values[b]) < kMinContrast) return;
      const auto at = crossing(grey, width, height, moved[a], moved[b], level);
      if (!at) return;
      const double offset = std::clamp(*at - 0.5, -0.4, 0.4);
      for (const size_t m : {a, b}) {
        sum[m] += offset;
        count[m] += 1.0;
      }
    };
    for (int y = 0; y < n; ++y)
      for (int x = 0; x + 1 < n; ++x) {
        measure(index(x, y), index(x + 1, y), sumU, countU);
        // Column y, rows x and x + 1.
        measure(index(y, x), index(y, x + 1), sumV, countV);
      }
    const std::vector<double> u = windowSums(sumU, n, reach);
    const std::vector<double> cu = windowSums(countU, n, reach);
    const std::vector<double> v = windowSums(sumV, n, reach);
    const std::vector<double> cv = windowSums(countV, n, reach);
    std::vector<PointF> next = moved;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const size_t i = index(x, y);
        // The local module axes from the neighbours (one-sided at the sides).
        const PointF across = (x + 1 < n ? moved[index(x + 1, y)] : moved[i]) -
                              (x > 0 ? moved[index(x - 1, y)] : moved[i]);
        const PointF down = (y + 1 < n ? moved[index(x, y + 1)] : moved[i]) -
                            (y > 0 ? moved[index(x, y - 1)] : moved[i]);
        const double spanX = (x > 0 && x + 1 < n) ? 2.0 : 1.0;
        const double spanY = (y > 0 && y + 1 < n) ? 2.0 : 1.0;
        PointF shift;
        if (cu[i] >= kMinBorders) shift = shift + (kStep * u[i] / cu[i] / spanX) * across;
        if (cv[i] >= kMinBorders) shift = shift + (kStep * v[i] / cv[i] / spanY) * down;
        next[i] = moved[i] + shift;
      }
    moved.swap(next);
  }
  centres.swap(moved);
  return true;
}

std::optional<GreyModules> SampleGreyModules(const uint8_t* grey, int width, int height,
                                             int dimension, const std::vector<PointF>& centres) {
  const int n = dimension;
  const size_t cells = static_cast<size_t>(n) * n;
  std::vector<double> values(cells), ones(cells, 1.0);
  std::vector<bool> off(cells, false);
  double light = 0;
  size_t on = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const size_t i = static_cast<size_t>(y) * n + x;
      const std::optional<double> g = areaGrey(grey, width, height, centres, n, x, y);
      off[i] = !g;
      if (g) {
        values[i] = *g;
        light = std::max(light, *g);
        ++on;
      }
    }
  if (on == 0) return std::nullopt;
  // Modules off the image take the lightest grey on it: light, and doubtful below.
  for (size_t i = 0; i < cells; ++i)
    if (off[i]) values[i] = light;
  const std::vector<double> counts = windowSums(ones, n, kThresholdReach);
  const std::vector<double> sums = windowSums(values, n, kThresholdReach);
  std::vector<double> distances(cells);
  for (size_t i = 0; i < cells; ++i) distances[i] = std::abs(values[i] - sums[i] / counts[i]);
  const std::vector<double> spreads = windowSums(distances, n, kThresholdReach);
  GreyModules modules{TBitMatrix(n), TBitMatrix(n)};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const size_t i = static_cast<size_t>(y) * n + x;
      if (values[i] < sums[i] / counts[i]) modules.bits.SetBit(x, y, true);
      if (off[i] || values[i] >= kSaturated ||
          distances[i] < kDoubtShare * spreads[i] / counts[i])
        modules.doubtful.SetBit(x, y, true);
    }
  return modules;
}

}  // namespace quillon
