#include "oned/BarRegions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace quillon {
namespace {

// Mean squared gradient below which a block is flat paper or faint texture. The gradient of
// a 2 x 2 square is twice the contrast across an edge through it: the noise of flat paper in
// a JPEG (a few grey levels) stays in the tens, while bars of even 30 levels' contrast, edges
// in a third of the columns, give over a thousand.
constexpr double kMinEnergy = 150;
// How strongly a block's gradients share one orientation (0 isotropic, 1 all parallel):
// bars give near 1, print and texture in every direction near 0, two equally strong edges
// 60 degrees apart 0.5.
constexpr double kMinCoherence = 0.5;
// The squared sum of a gradient component over its summed squares, the component summed
// along the lines where it telescopes (x along rows, y down columns) to the difference of
// their ends: bars give under 2 whatever their number, while one edge across the block gives
// the samples on the edge, 8 and more.
constexpr double kMaxImbalance = 3;
// Blur spreads each edge over more samples and so raises that ratio for fine bars. A block
// failing it still counts when the component's sum is at most this part of its summed
// magnitudes, which blur keeps: one edge across the block sums to its whole variation, bars
// of n edges to about 1/n.
constexpr double kMaxNetShare = 0.5;
// Each magnitude in that sum counts only above this much, a few times a camera's pixel noise
// in a 2 x 2 gradient: noise over a block would add to the magnitudes, not to the sum, and
// pass a faint single edge.
constexpr int kNoiseGradient = 16;
// A block whose y components carry more than this part of its x components' energy has its
// y balance measured down its columns.
constexpr double kColumnShare = 0.25;
// Neighbouring blocks join when their orientations differ by less than this (cosine of the
// doubled angle, 20 degrees).
constexpr double kJoinCos = 0.766;
constexpr int kMinBlockPixels = 12;
constexpr int kBlocksAcross = 30;
constexpr int kRowsPerBlock = 4;

struct TBlockSums {
  int64_t xx = 0, yy = 0, xy = 0;
  int64_t x = 0;
  int64_t ax = 0;  // summed magnitudes of the x components
};

struct TBlock {
  bool bars = false;
  double c2 = 0, s2 = 0;  // doubled-angle unit vector of the orientation
  double dx = 0, dy = 0;
  double weight = 0;
};

}  // namespace

std::vector<TBarRegion> FindBarRegions(const TGreyView& image) {
  std::vector<TBarRegion> regions;
  const int w = image.width;
  const int h = image.height;
  // Blocks a thirtieth of the shorter side, so that a symbol across a tenth of the image
  // covers a few of them, and at least 12 pixels, two bars and spaces of 3-pixel modules.
  const int size = std::max(kMinBlockPixels, std::min(w, h) / kBlocksAcross);
  const int cols = (w - 2) / size;
  const int rows = (h - 2) / size;
  if (cols < 1 || rows < 1) return regions;
  // Gradients along the bars barely change: four rows of each block are enough.
  const int rowStep = std::max(1, size / kRowsPerBlock);
  const double samplesPerBlock = static_cast<double>(size) * ((size - rowStep / 2 - 1) / rowStep + 1);

  std::vector<TBlockSums> sums(static_cast<size_t>(cols) * rows);
  // One row's gradients first, then their products block by block: both loops vectorize.
  std::vector<int16_t> gxRow(static_cast<size_t>(w)), gyRow(static_cast<size_t>(w));
  for (int by = 0; by < rows; ++by) {
    for (int y = 1 + by * size + rowStep / 2; y < 1 + (by + 1) * size; y += rowStep) {
      const uint8_t* row = image.pixels + static_cast<ptrdiff_t>(y) * w;
      const uint8_t* down = row + w;
      // The gradient of each 2 x 2 square, both components at its centre: differences
      // between pixels a row apart and a column apart would sit half a pixel from each other,
      // and the finest bars would turn the orientation.
      for (int x = 0; x < w - 1; ++x) {
        const int a = row[x], b = row[x + 1], c = down[x], d = down[x + 1];
        gxRow[static_cast<size_t>(x)] = static_cast<int16_t>(b + d - a - c);
        gyRow[static_cast<size_t>(x)] = static_cast<int16_t>(c + d - a - b);
      }
      const int16_t* gxs = gxRow.data();
      const int16_t* gys = gyRow.data();
      for (int bx = 0; bx < cols; ++bx) {
        int32_t xx = 0, yy = 0, xy = 0, sx = 0, ax = 0;
        const int from = 1 + bx * size;
        for (int x = from; x < from + size; ++x) {
          xx += gxs[x] * gxs[x];
          yy += gys[x] * gys[x];
          xy += gxs[x] * gys[x];
          sx += gxs[x];
          ax += std::max(std::abs(gxs[x]) - kNoiseGradient, 0);
        }
        TBlockSums& s = sums[static_cast<size_t>(by) * cols + bx];
        s.xx += xx;
        s.yy += yy;
        s.xy += xy;
        s.x += sx;
        s.ax += ax;
      }
    }
  }
  std::vector<TBlock> blocks(sums.size());
  for (size_t i = 0; i < sums.size(); ++i) {
    const TBlockSums& s = sums[i];
    const double total = static_cast<double>(s.xx + s.yy);
    if (total / samplesPerBlock < kMinEnergy) continue;
    const double c = static_cast<double>(s.xx - s.yy);
    const double d = 2.0 * static_cast<double>(s.xy);
    const double r = std::sqrt(c * c + d * d);
    if (r < kMinCoherence * total) continue;
    // Bars lying along the rows give x components of a faint slope alone, all of one sign.
    const double sx = static_cast<double>(s.x);
    if (static_cast<double>(s.xx) >= kColumnShare * static_cast<double>(s.yy) &&
        std::abs(sx) > kMaxNetShare * static_cast<double>(s.ax) &&
        sx * sx > kMaxImbalance * static_cast<double>(s.xx))
      continue;
    // Where the bars lie along the rows, few of the four rows cross their edges: the y
    // components are summed down columns of the block instead, as many as its rows.
    if (static_cast<double>(s.yy) > kColumnShare * static_cast<double>(s.xx)) {
      const int bx = static_cast<int>(i) % cols;
      const int by = static_cast<int>(i) / cols;
      int64_t sy = 0, yy = 0, ay = 0;
      for (int y = 1 + by * size; y < 1 + (by + 1) * size; ++y) {
        const uint8_t* row = image.pixels + static_cast<ptrdiff_t>(y) * w;
        const uint8_t* down = row + w;
        for (int x = 1 + bx * size + rowStep / 2; x < 1 + (bx + 1) * size; x += rowStep) {
          const int gy = down[x] + down[x + 1] - row[x] - row[x + 1];
          sy += gy;
          yy += gy * gy;
          ay += std::max(std::abs(gy) - kNoiseGradient, 0);
        }
      }
      const double syd = static_cast<double>(sy);
      if (syd * syd > kMaxImbalance * static_cast<double>(yy) &&
          std::abs(syd) > kMaxNetShare * static_cast<double>(ay))
        continue;
    }
    TBlock& b = blocks[i];
    b.c2 = c / r;
    b.s2 = d / r;
    // The gradient direction from the doubled angle.
    b.dx = std::sqrt(std::max(0.0, (1 + b.c2) / 2));
    b.dy = std::copysign(std::sqrt(std::max(0.0, (1 - b.c2) / 2)), b.s2);
    b.bars = true;
    b.weight = r;
  }

  // Neighbouring bar blocks of one orientation make a region.
  std::vector<int> label(blocks.size(), -1);
  std::vector<int> stack;
  std::vector<int> members;
  for (size_t seed = 0; seed < blocks.size(); ++seed) {
    if (!blocks[seed].bars || label[seed] >= 0) continue;
    label[seed] = static_cast<int>(seed);
    stack.assign(1, static_cast<int>(seed));
    members.clear();
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      members.push_back(i);
      const int bx = i % cols;
      const int by = i / cols;
      for (int ny = std::max(0, by - 1); ny <= std::min(rows - 1, by + 1); ++ny)
        for (int nx = std::max(0, bx - 1); nx <= std::min(cols - 1, bx + 1); ++nx) {
          const int j = ny * cols + nx;
          if (!blocks[j].bars || label[j] >= 0) continue;
          if (blocks[i].c2 * blocks[j].c2 + blocks[i].s2 * blocks[j].s2 < kJoinCos) continue;
          label[j] = static_cast<int>(seed);
          stack.push_back(j);
        }
    }
    if (members.size() < 2) continue;
    double c2 = 0, s2 = 0, cx = 0, cy = 0, weight = 0;
    for (int i : members) {
      const TBlock& b = blocks[i];
      c2 += b.weight * b.c2;
      s2 += b.weight * b.s2;
      cx += b.weight * ((i % cols) + 0.5);
      cy += b.weight * ((i / cols) + 0.5);
      weight += b.weight;
    }
    const double norm = std::hypot(c2, s2);
    if (norm <= 0) continue;
    c2 /= norm;
    s2 /= norm;
    TBarRegion region;
    const double dx = std::sqrt(std::max(0.0, (1 + c2) / 2));
    const double dy = std::copysign(std::sqrt(std::max(0.0, (1 - c2) / 2)), s2);
    cx /= weight;
    cy /= weight;
    double along = 0, across = 0;
    for (int i : members) {
      const double ox = (i % cols) + 0.5 - cx;
      const double oy = (i / cols) + 0.5 - cy;
      along = std::max(along, std::abs(ox * dx + oy * dy));
      across = std::max(across, std::abs(oy * dx - ox * dy));
    }
    region.x = static_cast<float>(1 + cx * size);
    region.y = static_cast<float>(1 + cy * size);
    region.dx = static_cast<float>(dx);
    region.dy = static_cast<float>(dy);
    region.halfAlong = static_cast<float>((along + 0.5) * size);
    region.halfAcross = static_cast<float>((across + 0.5) * size);
    region.blocks = static_cast<int>(members.size());
    region.blockSize = size;
    regions.push_back(region);
  }
  std::stable_sort(regions.begin(), regions.end(),
                   [](const TBarRegion& a, const TBarRegion& b) { return a.blocks > b.blocks; });
  return regions;
}

}  // namespace quillon
