#include "qrcode/detector/EqualisedModules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/GridSampler.h"
#include "qrcode/decoder/FinderAndTimingModules.h"
#include "qrcode/decoder/Version.h"

namespace quillon {
namespace {

// The module and its neighbours within kReach, then the level and its slope across the
// symbol (uneven light). A wider reach, fitted from the same few fixed modules, reads less.
constexpr int kReach = 1;
constexpr int kSide = 2 * kReach + 1;
constexpr int kTaps = kSide * kSide;
constexpr int kUnknowns = kTaps + 3;
// Sweeps over the shares of dark at most: each carries a module's pull a little further;
// fewer leave strongly blurred grids short of the best fit. They stop once no share moves
// by kSettled.
constexpr int kShareSweeps = 32;
constexpr double kSettled = 0.01;
// Sweeps over the rounded modules: each settles those whose neighbours the last changed.
constexpr int kSweeps = 4;
// Dark and light must differ by at least this grey in the fitted weights.
constexpr double kMinContrast = 8.0;
// A grid whose module keeps more than this share of the contrast in its own grey shows no
// blur to undo: the threshold readings have read what it holds.
constexpr double kSharpShare = 0.85;
// A module is doubtful when its other value explains the greys around it within this
// share of what a module the fit explains exactly would lose.
constexpr double kDoubtShare = 0.5;

// The value the symbol fixes for each module (1 dark, 0 light), or -1.
std::vector<int8_t> fixedModules(int n) {
  std::vector<int8_t> fixed(static_cast<size_t>(n) * n, -1);
  const auto set = [&](int x, int y, bool dark) {
    if (x >= 0 && y >= 0 && x < n && y < n) fixed[static_cast<size_t>(y) * n + x] = dark;
  };
  ForEachFinderAndTimingModule(n, set);
  set(8, n - 8, true);
  const std::vector<int>& centres =
      TVersion::getProvisionalVersionForDimension(n)->alignmentPatternCenters();
  for (const int cy : centres)
    for (const int cx : centres) {
      // None overlaps a finder pattern.
      if ((cx < 9 && cy < 9) || (cx < 9 && cy > n - 10) || (cx > n - 10 && cy < 9)) continue;
      for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) set(cx + x, cy + y, std::max(std::abs(x), std::abs(y)) != 1);
    }
  return fixed;
}

// Solves a x = b in place (x in b) by elimination with partial pivoting; false when singular.
bool solve(std::array<double, kUnknowns * kUnknowns>& a, std::array<double, kUnknowns>& b) {
  constexpr int n = kUnknowns;
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::abs(a[r * n + c]) > std::abs(a[pivot * n + c])) pivot = r;
    if (std::abs(a[pivot * n + c]) < 1e-9) return false;
    for (int k = 0; k < n; ++k) std::swap(a[c * n + k], a[pivot * n + k]);
    std::swap(b[c], b[pivot]);
    for (int r = c + 1; r < n; ++r) {
      const double f = a[r * n + c] / a[c * n + c];
      for (int k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
      b[r] -= f * b[c];
    }
  }
  for (int c = n - 1; c >= 0; --c) {
    for (int k = c + 1; k < n; ++k) b[c] -= a[c * n + k] * b[k];
    b[c] /= a[c * n + c];
  }
  return true;
}

}  // namespace

std::optional<GreyModules> EqualiseModules(const uint8_t* grey, int width, int height,
                                           int dimension, const std::vector<PointF>& centres) {
  const int n = dimension;
  const size_t cells = static_cast<size_t>(n) * n;
  std::vector<double> greys(cells);
  for (size_t i = 0; i < cells; ++i) {
    const std::optional<double> g = greyAt(grey, width, height, centres[i]);
    if (!g) return std::nullopt;
    // Blur mixes light, not the encoded grey: squared, the grey is near enough to light.
    greys[i] = *g * *g / 255.0;
  }
  const std::vector<int8_t> fixed = fixedModules(n);
  // Modules beyond the symbol are its light quiet zone.
  const auto valueAt = [n](const std::vector<int8_t>& values, int x, int y) -> int {
    if (x < 0 || y < 0 || x >= n || y >= n) return 0;
    return values[static_cast<size_t>(y) * n + x];
  };
  const auto slope = [n](int k) { return (k + 0.5) / n - 0.5; };

  // Least squares over the modules whose whole neighbourhood the symbol fixes.
  std::array<double, kUnknowns * kUnknowns> normal{};
  std::array<double, kUnknowns> weights{};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      std::array<double, kUnknowns> row{};
      bool known = true;
      for (int t = 0; t < kTaps && known; ++t) {
        const int v = valueAt(fixed, x + t % kSide - kReach, y + t / kSide - kReach);
        known = v >= 0;
        row[t] = v;
      }
      if (!known) continue;
      row[kTaps] = 1;
      row[kTaps + 1] = slope(x);
      row[kTaps + 2] = slope(y);
      const double g = greys[static_cast<size_t>(y) * n + x];
      for (int i = 0; i < kUnknowns; ++i) {
        weights[i] += row[i] * g;
        for (int j = 0; j < kUnknowns; ++j) normal[i * kUnknowns + j] += row[i] * row[j];
      }
    }
  if (!solve(normal, weights)) return std::nullopt;
  double contrast = 0, energy = 0;
  for (int t = 0; t < kTaps; ++t) {
    contrast += weights[t];
    energy += weights[t] * weights[t];
  }
  if (std::abs(contrast) < kMinContrast) return std::nullopt;
  if (weights[kReach * kSide + kReach] / contrast > kSharpShare) return std::nullopt;

  // Modules as shares of dark between 0 and 1 first, where the fit has one best answer,
  // each moved in turn to what explains the greys it enters best; then each rounded module
  // changed while that explains them better.
  std::vector<double> values(cells);
  for (size_t i = 0; i < cells; ++i) values[i] = fixed[i] >= 0 ? fixed[i] : 0.5;
  std::vector<double> residuals(cells);
  const auto predictAll = [&] {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        double predicted =
            weights[kTaps] + weights[kTaps + 1] * slope(x) + weights[kTaps + 2] * slope(y);
        for (int t = 0; t < kTaps; ++t) {
          const int mx = x + t % kSide - kReach, my = y + t / kSide - kReach;
          if (mx >= 0 && my >= 0 && mx < n && my < n)
            predicted += weights[t] * values[static_cast<size_t>(my) * n + mx];
        }
        residuals[static_cast<size_t>(y) * n + x] = greys[static_cast<size_t>(y) * n + x] - predicted;
      }
  };
  // Module (x, y) enters the grey of (x - dx, y - dy) through tap t: there, as an offset
  // in the grid, for modules whose every such grey is on it.
  std::array<std::ptrdiff_t, kTaps> entered{};
  for (int t = 0; t < kTaps; ++t)
    entered[t] = -(static_cast<std::ptrdiff_t>(t / kSide - kReach) * n + (t % kSide - kReach));
  const auto inner = [n](int x, int y) {
    return x >= kReach && y >= kReach && x < n - kReach && y < n - kReach;
  };
  // Over the greys module (x, y) enters: the sum of weight times residual, and of weight
  // squared.
  const auto pull = [&](int x, int y, double& gain, double& energyHere) {
    gain = 0;
    const size_t i = static_cast<size_t>(y) * n + x;
    if (inner(x, y)) {
      for (int t = 0; t < kTaps; ++t) gain += weights[t] * residuals[i + entered[t]];
      energyHere = energy;
      return;
    }
    energyHere = 0;
    for (int t = 0; t < kTaps; ++t) {
      const int qx = x - (t % kSide - kReach), qy = y - (t / kSide - kReach);
      if (qx < 0 || qy < 0 || qx >= n || qy >= n) continue;
      gain += weights[t] * residuals[static_cast<size_t>(qy) * n + qx];
      energyHere += weights[t] * weights[t];
    }
  };
  const auto change = [&](int x, int y, double delta) {
    const size_t i = static_cast<size_t>(y) * n + x;
    values[i] += delta;
    if (inner(x, y)) {
      for (int t = 0; t < kTaps; ++t) residuals[i + entered[t]] -= weights[t] * delta;
      return;
    }
    for (int t = 0; t < kTaps; ++t) {
      const int qx = x - (t % kSide - kReach), qy = y - (t / kSide - kReach);
      if (qx < 0 || qy < 0 || qx >= n || qy >= n) continue;
      residuals[static_cast<size_t>(qy) * n + qx] -= weights[t] * delta;
    }
  };
  predictAll();
  for (int sweep = 0; sweep < kShareSweeps; ++sweep) {
    double largest = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const size_t i = static_cast<size_t>(y) * n + x;
        if (fixed[i] >= 0) continue;
        double gain, energyHere;
        pull(x, y, gain, energyHere);
        if (energyHere <= 0) continue;
        const double delta = std::clamp(values[i] + gain / energyHere, 0.0, 1.0) - values[i];
        change(x, y, delta);
        largest = std::max(largest, std::abs(delta));
      }
    if (largest < kSettled) break;
  }
  for (size_t i = 0; i < cells; ++i) values[i] = values[i] >= 0.5;
  predictAll();
  std::vector<double> margins(cells, 0.0);
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    bool changed = false;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const size_t i = static_cast<size_t>(y) * n + x;
        if (fixed[i] >= 0) continue;
        // Squared residuals change by energyHere - 2 delta gain when the module changes by delta.
        const double delta = values[i] > 0 ? -1 : 1;
        double gain, energyHere;
        pull(x, y, gain, energyHere);
        const double cost = energyHere - 2 * delta * gain;
        margins[i] = std::abs(cost);
        if (cost >= 0) continue;
        change(x, y, delta);
        changed = true;
      }
    if (!changed) break;
  }

  GreyModules modules{TBitMatrix(n), TBitMatrix(n)};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const size_t i = static_cast<size_t>(y) * n + x;
      if (values[i] > 0) modules.bits.SetBit(x, y, true);
      if (fixed[i] < 0 && margins[i] < kDoubtShare * energy) modules.doubtful.SetBit(x, y, true);
    }
  return modules;
}

}  // namespace quillon
