/*
 * Reads a symbol's modules out of an image into a bit grid. Every sampler goes through pixelAt or
 * greyAt, which decide whether a point may be read and clamp it to the image, and a module centre
 * that cannot be read makes the whole grid null. The samplers that take a transform map their
 * points a row at a time with mapRow. The grey sampler interpolates all centres first and then
 * compares each with the mean of its surroundings.
 */
#include "core/GridSampler.h"

#include <algorithm>
#include <cmath>

namespace quillon {
namespace {

// Written so that a NaN coordinate is out of reach.
bool inReach(PointF p, int width, int height) {
  return p.x >= -1.0 && p.x < width + 1.0 && p.y >= -1.0 && p.y < height + 1.0;
}

// Call only after inReach has accepted the point, since converting NaN or a huge double to int is
// undefined. In an image 100 wide, -0.5 floors to -1 and reads column 0, while 100.7 reads column
// 99.
int clampedFloor(double v, int size) {
  return std::clamp(static_cast<int>(std::floor(v)), 0, size - 1);
}

// Maps the points (k + u, v) for k = 0 .. count - 1 into xs and ys: one branch-free loop a
// row, which the compiler turns into vector arithmetic.
void mapRow(const TPerspectiveTransform& t, double u, double v, int count, double* xs,
            double* ys) {
  // The terms in v are constant along a row, so they are computed once and only x varies in the
  // loop.
  const double cx = t.a21() * v + t.a31(), cy = t.a22() * v + t.a32();
  const double cw = t.a23() * v + t.a33();
  for (int k = 0; k < count; ++k) {
    const double x = k + u;
    // A zero denominator yields infinite or NaN coordinates, which the reach test in pixelAt later
    // turns away, so no check is needed here.
    const double w = 1.0 / (t.a13() * x + cw);
    xs[k] = (t.a11() * x + cx) * w;
    ys[k] = (t.a12() * x + cy) * w;
  }
}

}  // namespace

std::optional<bool> pixelAt(const TBitMatrix& image, PointF p) {
  if (!inReach(p, image.width(), image.height())) return std::nullopt;
  return image.GetBit(clampedFloor(p.x, image.width()), clampedFloor(p.y, image.height()));
}

std::optional<double> greyAt(const uint8_t* grey, int width, int height, PointF p) {
  if (!inReach(p, width, height)) return std::nullopt;
  // Pixel centres lie at half-integer positions.
  const double fx = std::clamp(p.x - 0.5, 0.0, width - 1.0);
  // Clamping to the outermost pixel centres makes points beyond them take the border value.
  // Elsewhere p.x = 3.0 becomes 2.5, which weighs columns 2 and 3 equally.
  const double fy = std::clamp(p.y - 0.5, 0.0, height - 1.0);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  // Keeps the second column and row inside the image; on the last centre their weight is 0 anyway.
  const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
  const double ax = fx - x0, ay = fy - y0;
  const auto g = [&](int x, int y) { return grey[static_cast<size_t>(y) * width + x]; };
  return (1 - ay) * ((1 - ax) * g(x0, y0) + ax * g(x1, y0)) +
         ay * ((1 - ax) * g(x0, y1) + ax * g(x1, y1));
}

std::vector<PointF> moduleCentres(const TPerspectiveTransform& transform, int dimensionX,
                                  int dimensionY) {
  std::vector<PointF> centres;
  if (dimensionX <= 0 || dimensionY <= 0) return centres;
  centres.reserve(static_cast<size_t>(dimensionX) * dimensionY);
  // Row by row is the order in which the samplers that take centres index them, y * dimensionX +
  // x.
  for (int y = 0; y < dimensionY; ++y)
    for (int x = 0; x < dimensionX; ++x) centres.push_back(transform.map({x + 0.5, y + 0.5}));
  return centres;
}

std::unique_ptr<TBitMatrix> sampleModules(const TBitMatrix& image, int dimensionX,
                                          int dimensionY, const TPerspectiveTransform& transform) {
  if (dimensionX <= 0 || dimensionY <= 0) return nullptr;
  auto bits = std::make_unique<TBitMatrix>(dimensionX, dimensionY);
  // Holds the mapped centres of one grid row and is overwritten for the next.
  std::vector<double> xs(dimensionX), ys(dimensionX);
  for (int y = 0; y < dimensionY; ++y) {
    mapRow(transform, 0.5, y + 0.5, dimensionX, xs.data(), ys.data());
    for (int x = 0; x < dimensionX; ++x) {
      const std::optional<bool> dark = pixelAt(image, {xs[x], ys[x]});
      if (!dark) return nullptr;
      bits->SetBit(x, y, *dark);
    }
  }
  return bits;
}

std::unique_ptr<TBitMatrix> sampleModules(const TBitMatrix& image, int dimensionX,
                                          int dimensionY, std::span<const PointF> centres) {
  if (dimensionX <= 0 || dimensionY <= 0) return nullptr;
  auto bits = std::make_unique<TBitMatrix>(dimensionX, dimensionY);
  for (int y = 0; y < dimensionY; ++y)
    for (int x = 0; x < dimensionX; ++x) {
      const std::optional<bool> dark =
          pixelAt(image, centres[static_cast<size_t>(y) * dimensionX + x]);
      if (!dark) return nullptr;
      bits->SetBit(x, y, *dark);
    }
  return bits;
}

std::unique_ptr<TBitMatrix> sampleModulesByVote(const TBitMatrix& image, int dimensionX,
                                                int dimensionY,
                                                const TPerspectiveTransform& transform) {
  if (dimensionX <= 0 || dimensionY <= 0) return nullptr;
  auto bits = std::make_unique<TBitMatrix>(dimensionX, dimensionY);
  // The middles of three equal thirds of a module, so the outer points stay a sixth of a module
  // away from its edges.
  constexpr double kOffsets[3] = {1.0 / 6.0, 0.5, 5.0 / 6.0};
  // Per row, the lattice points of every module, one array per lattice position.
  std::vector<double> xs(9 * static_cast<size_t>(dimensionX)), ys(xs.size());
  for (int y = 0; y < dimensionY; ++y) {
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // Lattice position p = 3 * j + i owns dimensionX consecutive entries, one per module.
        // Position 4 has i = j = 1 and is the module centre; for 21 modules, the centre of module
        // 5 is at 4 * 21 + 5 = 89.
        const size_t row = static_cast<size_t>(3 * j + i) * dimensionX;
        mapRow(transform, kOffsets[i], y + kOffsets[j], dimensionX, &xs[row], &ys[row]);
      }
    for (int x = 0; x < dimensionX; ++x) {
      int votes = 0;
      for (int p = 0; p < 9; ++p) {
        const size_t at = static_cast<size_t>(p) * dimensionX + x;
        const std::optional<bool> dark = pixelAt(image, {xs[at], ys[at]});
        // The centre (the middle of the lattice) must be in reach; the others count as light
        // when not.
        if (!dark && p == 4) return nullptr;
        votes += dark.value_or(false);
      }
      if (votes >= 5) bits->SetBit(x, y, true);
    }
  }
  return bits;
}

std::unique_ptr<TBitMatrix> sampleModulesFromGrey(const uint8_t* grey, int width, int height,
                                                  int dimensionX, int dimensionY,
                                                  std::span<const PointF> centres) {
  if (dimensionX <= 0 || dimensionY <= 0) return nullptr;
  const int nx = dimensionX, ny = dimensionY;
  std::vector<double> values(static_cast<size_t>(nx) * ny);
  // All centres are read before any module is decided, because a window also covers modules to the
  // right and below.
  for (size_t i = 0; i < values.size(); ++i) {
    const std::optional<double> value = greyAt(grey, width, height, centres[i]);
    if (!value) return nullptr;
    values[i] = *value;
  }
  // Sums over the grid for the window means.
  const auto at = [](std::vector<double>& v, int stride, int x, int y) -> double& {
    return v[static_cast<size_t>(y) * stride + x];
  };
  // Entry (x, y) is the sum of all values left of x and above y. The extra zero row and column
  // spare windows at the top or left edge a special case.
  std::vector<double> sums(static_cast<size_t>(nx + 1) * (ny + 1), 0.0);
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x)
      at(sums, nx + 1, x + 1, y + 1) = at(values, nx, x, y) + at(sums, nx + 1, x + 1, y) +
                                       at(sums, nx + 1, x, y + 1) - at(sums, nx + 1, x, y);
  constexpr int kReach = 3;
  auto bits = std::make_unique<TBitMatrix>(nx, ny);
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x) {
      // The window is half-open and clipped to the grid: 7 x 7 modules inside a large grid, but 4
      // x 4 at its corners.
      const int left = std::max(0, x - kReach), right = std::min(nx, x + kReach + 1);
      const int top = std::max(0, y - kReach), bottom = std::min(ny, y + kReach + 1);
      // Subtracting the part above and the part to the left removes their common corner twice, so
      // it is added back once.
      const double sum = at(sums, nx + 1, right, bottom) - at(sums, nx + 1, right, top) -
                         at(sums, nx + 1, left, bottom) + at(sums, nx + 1, left, top);
      // Divides by the clipped module count, so windows at the edge still give a true mean.
      const double mean = sum / ((right - left) * (bottom - top));
      // The comparison is strict, so a module equal to its window's mean is not set dark.
      if (at(values, nx, x, y) < mean) bits->SetBit(x, y, true);
    }
  return bits;
}

}  // namespace quillon
