/*
 * Tests points and sampled lines against the rectangles in areas_. Covers and Flatten both turn
 * image offsets into a rectangle's own axes, so (ux, uy) must have unit length for the half sizes
 * to hold. Flatten then clips the line's parameter with one Slab call per axis and overwrites the
 * samples left in that interval.
 */
#include "oned/ReadMask.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon {
namespace {

// Narrows [lo, hi] to the t where |offset + t * slope| <= half.
void Slab(float offset, float slope, float half, float& lo, float& hi) {
  // A line parallel to the slab's edges never crosses them, so the offset alone decides and the
  // division is avoided.
  if (std::abs(slope) < 1e-6f) {
    if (std::abs(offset) > half) hi = lo - 1;
    return;
  }
  float t0 = (-half - offset) / slope;
  float t1 = (half - offset) / slope;
  if (t0 > t1) std::swap(t0, t1);
  lo = std::max(lo, t0);
  hi = std::min(hi, t1);
}

}  // namespace

bool TReadMask::Covers(float x, float y) const {
  for (const TSymbolArea& a : areas_) {
    const float along = (x - a.x) * a.ux + (y - a.y) * a.uy;
    const float across = (y - a.y) * a.ux - (x - a.x) * a.uy;
    if (std::abs(along) <= a.halfLength && std::abs(across) <= a.halfHeight) return true;
  }
  return false;
}

void TReadMask::Flatten(const TImageLine& line, std::span<float> profile) const {
  const int count = static_cast<int>(profile.size());
  for (const TSymbolArea& a : areas_) {
    float lo = -std::numeric_limits<float>::infinity();
    float hi = std::numeric_limits<float>::infinity();
    const float ox = line.x - a.x;
    const float oy = line.y - a.y;
    Slab(ox * a.ux + oy * a.uy, line.dx * a.ux + line.dy * a.uy, a.halfLength, lo, hi);
    Slab(oy * a.ux - ox * a.uy, line.dy * a.ux - line.dx * a.uy, a.halfHeight, lo, hi);
    const int first = std::max(0, static_cast<int>(std::ceil(lo)));
    // Rounding inwards keeps only samples inside: 2.3 to 5.7 gives 3 to 5.
    const int last = std::min(count - 1, static_cast<int>(std::floor(hi)));
    if (first > last) continue;
    float paper = 0;
    if (first > 0) paper = profile[static_cast<size_t>(first) - 1];
    if (last + 1 < count) paper = std::max(paper, profile[static_cast<size_t>(last) + 1]);
    // A line wholly inside has no neighbouring sample, so its own lightest one stands for paper.
    if (first == 0 && last + 1 == count) paper = *std::max_element(profile.begin(), profile.end());
    std::fill(profile.begin() + first, profile.begin() + last + 1, paper);
  }
}

}  // namespace quillon
