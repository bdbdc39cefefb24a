/*
 * Turns an image into a module grid by mapping points of each module through a perspective
 * transform and reading the pixels they land on. sampleModules reads the centre alone and lets
 * clampEdgePoints rescue row ends that lie just outside; sampleModulesByVote counts nine points
 * and does no such rescue. Both use one buffer per row, which the transform overwrites with image
 * coordinates, so it is refilled before each row.
 */
#include "qrcode/detector/DefaultGridSampler.h"

#include <cmath>
#include <vector>

namespace quillon {
namespace {

// Checks point k and moves it onto the border when it lies just outside. Comparisons are
// written so that a NaN coordinate fails.
bool nudgePoint(std::span<float> points, int k, float width, float height, bool& nudged) {
  // For a width of 100, -0.3 floors to -1 and becomes 0, 100.7 floors to 100 and becomes 99, and
  // 101 fails.
  const float x = std::floor(points[k]);
  const float y = std::floor(points[k + 1]);
  if (!(x >= -1.0f && x <= width && y >= -1.0f && y <= height)) return false;
  nudged = false;
  if (x == -1.0f) {
    points[k] = 0.0f;
    nudged = true;
  } else if (x == width) {
    points[k] = width - 1.0f;
    nudged = true;
  }
  if (y == -1.0f) {
    points[k + 1] = 0.0f;
    nudged = true;
  } else if (y == height) {
    points[k + 1] = height - 1.0f;
    nudged = true;
  }
  return true;
}

}  // namespace

bool clampEdgePoints(const TBitMatrix& image, std::span<float> points) {
  const float width = static_cast<float>(image.width());
  const float height = static_cast<float>(image.height());
  const int length = static_cast<int>(points.size());
  // Starts true so that the first point is checked; nudgePoint then clears it for a point that
  // needed no move, which ends the pass.
  bool nudged = true;
  for (int k = 0; k < length && nudged; k += 2)
    if (!nudgePoint(points, k, width, height, nudged)) return false;
  // Set again because a forward pass that stopped early leaves it false, which would skip the
  // backward pass.
  nudged = true;
  for (int k = length - 2; k >= 0 && nudged; k -= 2)
    if (!nudgePoint(points, k, width, height, nudged)) return false;
  return true;
}

std::unique_ptr<TBitMatrix> sampleModules(const TBitMatrix& image, int dimensionX,
                                          int dimensionY,
                                          const TPerspectiveTransform& transform) {
  if (dimensionX <= 0 || dimensionY <= 0) return nullptr;
  auto bits = std::make_unique<TBitMatrix>(dimensionX, dimensionY);
  std::vector<float> points(2 * static_cast<size_t>(dimensionX));
  const float width = static_cast<float>(image.width());
  const float height = static_cast<float>(image.height());
  for (int y = 0; y < dimensionY; ++y) {
    const float rowCentre = static_cast<float>(y) + 0.5f;
    for (int k = 0; k < dimensionX; ++k) {
      points[2 * k] = static_cast<float>(k) + 0.5f;
      points[2 * k + 1] = rowCentre;
    }
    transform.transformPoints(points);
    if (!clampEdgePoints(image, points)) return nullptr;
    for (int k = 0; k < dimensionX; ++k) {
      const float px = std::floor(points[2 * k]);
      const float py = std::floor(points[2 * k + 1]);
      // clampEdgePoints may stop early from each end, so the points between are checked here
      // before GetBit; the negated form also rejects NaN ahead of the integer casts.
      if (!(px >= 0.0f && px < width && py >= 0.0f && py < height)) return nullptr;
      if (image.GetBit(static_cast<int>(px), static_cast<int>(py))) bits->SetBit(k, y, true);
    }
  }
  return bits;
}

std::unique_ptr<TBitMatrix> sampleModulesByVote(const TBitMatrix& image, int dimensionX,
                                                int dimensionY,
                                                const TPerspectiveTransform& transform) {
  if (dimensionX <= 0 || dimensionY <= 0) return nullptr;
  auto bits = std::make_unique<TBitMatrix>(dimensionX, dimensionY);
  constexpr int kLattice = 3;
  constexpr float kOffsets[kLattice] = {1.0f / 6.0f, 0.5f, 5.0f / 6.0f};
  // Per module of a row, the lattice points in row-major order.
  std::vector<float> points(2 * static_cast<size_t>(dimensionX) * kLattice * kLattice);
  const float width = static_cast<float>(image.width());
  const float height = static_cast<float>(image.height());
  // The range test comes first so that GetBit is asked only for pixels inside the image; NaN fails
  // it and counts as light.
  const auto dark = [&](float x, float y) {
    const float px = std::floor(x), py = std::floor(y);
    return px >= 0.0f && px < width && py >= 0.0f && py < height &&
           image.GetBit(static_cast<int>(px), static_cast<int>(py));
  };
  for (int y = 0; y < dimensionY; ++y) {
    size_t n = 0;
    for (int k = 0; k < dimensionX; ++k)
      for (float dy : kOffsets)
        for (float dx : kOffsets) {
          points[n++] = static_cast<float>(k) + dx;
          points[n++] = static_cast<float>(y) + dy;
        }
    transform.transformPoints(points);
    for (int k = 0; k < dimensionX; ++k) {
      const float* module = &points[static_cast<size_t>(k) * 2 * kLattice * kLattice];
      // The centre of the lattice is its fifth point.
      const float cx = std::floor(module[8]), cy = std::floor(module[9]);
      // Only the centre must lie inside the image; the eight points around it may fall off and
      // merely lose their vote.
      if (!(cx >= 0.0f && cx < width && cy >= 0.0f && cy < height)) return nullptr;
      int votes = 0;
      for (int p = 0; p < kLattice * kLattice; ++p) votes += dark(module[2 * p], module[2 * p + 1]);
      // Five of nine is the smallest majority: 5 * 2 = 10 exceeds 9, while 4 * 2 = 8 does not.
      if (votes * 2 > kLattice * kLattice) bits->SetBit(k, y, true);
    }
  }
  return bits;
}

}  // namespace quillon
