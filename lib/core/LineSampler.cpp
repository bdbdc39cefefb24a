/*
 * Turns a line across a greyscale image into a one-dimensional brightness profile. ClipLine cuts
 * an infinite line down to the part that keeps a margin from the border, and SampleLine relies on
 * that margin, since it reads pixels with no bounds test of its own. SampleLineCubic clamps its
 * reads instead, so it also takes lines that touch or leave the image. Both samplers average
 * parallel samples at each point and resize the caller's vector to the line's count.
 */
#include "core/LineSampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon {

// Example along x: width 100, margin 1, px 10.5 and dx 1 allow t from -9.5 to 87.5. The first
// whole step is -9, so the line starts at x = 1.5 and has floor(96.5) + 1 = 97 samples, the last
// at 97.5.
std::optional<TImageLine> ClipLine(int width, int height, float px, float py, float dx, float dy,
                                   float margin) {
  float lo = -std::numeric_limits<float>::infinity();
  float hi = std::numeric_limits<float>::infinity();
  // Slab clipping: the range of t keeping p + t * d within [margin, size - 1 - margin].
  const auto clip = [&](float p, float d, float size) {
    const float low = margin;
    const float high = size - 1 - margin;
    if (high < low) return false;
    // A line parallel to this pair of borders never crosses them, and dividing by d would blow up.
    // The point's own position decides, and the range of t stays as it was.
    if (std::abs(d) < 1e-6f) return p >= low && p <= high;
    float t0 = (low - p) / d;
    float t1 = (high - p) / d;
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
    return true;
  };
  if (!clip(px, dx, static_cast<float>(width)) || !clip(py, dy, static_cast<float>(height)))
    return std::nullopt;
  // Samples stay whole steps away from (px, py), so rounding goes up, into the allowed range.
  const float first = std::ceil(lo);
  // Slabs that do not overlap leave hi below lo, so a line that misses the area is refused here
  // too.
  if (!(hi - first >= 1)) return std::nullopt;
  TImageLine line;
  line.x = px + first * dx;
  line.y = py + first * dy;
  line.dx = dx;
  line.dy = dy;
  line.count = static_cast<int>(std::floor(hi - first)) + 1;
  return line;
}

void SampleLine(const TGreyView& image, const TImageLine& line, TAcross across,
                std::vector<float>& profile) {
  profile.resize(static_cast<size_t>(std::max(line.count, 0)));
  // The division is in integers: count 5 puts two samples on either side of the line.
  const float half = (across.count - 1) / 2 * across.spacing;
  const float scale = 1.0f / across.count;
  const float stepX = -line.dy * across.spacing;
  const float stepY = line.dx * across.spacing;
  const int stride = image.width;
  const uint8_t* pixels = image.pixels;
  for (int i = 0; i < line.count; ++i) {
    // The perpendicular (-dy, dx) from the first sample across to the last.
    float x = line.x + i * line.dx + half * line.dy;
    float y = line.y + i * line.dy - half * line.dx;
    float sum = 0;
    for (int k = 0; k < across.count; ++k) {
      // Truncation equals rounding down only because the margin keeps x and y non-negative. The
      // same margin keeps the pixel to the right and the row below, both read next, inside the
      // image.
      const int x0 = static_cast<int>(x);
      const int y0 = static_cast<int>(y);
      const float fx = x - x0;
      const float fy = y - y0;
      const uint8_t* p = pixels + static_cast<ptrdiff_t>(y0) * stride + x0;
      const float top = p[0] + fx * (p[1] - p[0]);
      const float bottom = p[stride] + fx * (p[stride + 1] - p[stride]);
      sum += top + fy * (bottom - top);
      x += stepX;
      y += stepY;
    }
    profile[static_cast<size_t>(i)] = sum * scale;
  }
}

void SampleLineCubic(const TGreyView& image, const TImageLine& line, TAcross across,
                     std::vector<float>& profile) {
  profile.resize(static_cast<size_t>(std::max(line.count, 0)));
  const float length = std::hypot(line.dx, line.dy);
  // Without a direction there is no perpendicular, and without pixels the clamps below would have
  // an upper bound under the lower one. The profile keeps its length, filled with zeros.
  if (length <= 0 || image.width < 1 || image.height < 1) {
    std::fill(profile.begin(), profile.end(), 0.0f);
    return;
  }
  const float ux = line.dx / length;
  const float uy = line.dy / length;
  const float half = (across.count - 1) / 2 * across.spacing;
  const float scale = 1.0f / across.count;
  const float stepX = -uy * across.spacing;
  const float stepY = ux * across.spacing;
  const int stride = image.width;
  const uint8_t* pixels = image.pixels;
  // Weights of the four pixels around a point f past the second of them (a = -1/2).
  const auto weights = [](float f, float w[4]) {
    const float f2 = f * f;
    const float f3 = f2 * f;
    // The weights sum to 1: f = 0 gives 0, 1, 0, 0 and f = 0.5 gives -0.0625, 0.5625, 0.5625,
    // -0.0625. The negative outer weights can take a sample below 0 or above 255.
    w[0] = -0.5f * f3 + f2 - 0.5f * f;
    w[1] = 1.5f * f3 - 2.5f * f2 + 1;
    w[2] = -1.5f * f3 + 2 * f2 + 0.5f * f;
    w[3] = 0.5f * f3 - 0.5f * f2;
  };
  for (int i = 0; i < line.count; ++i) {
    float x = line.x + i * line.dx + half * uy;
    float y = line.y + i * line.dy - half * ux;
    float sum = 0;
    for (int k = 0; k < across.count; ++k) {
      // Taps past the image's border read its outermost pixels.
      const float cx = std::clamp(x, 0.0f, static_cast<float>(image.width - 1));
      const float cy = std::clamp(y, 0.0f, static_cast<float>(image.height - 1));
      const int x0 = static_cast<int>(cx);
      const int y0 = static_cast<int>(cy);
      float wx[4], wy[4];
      weights(cx - x0, wx);
      weights(cy - y0, wy);
      int columns[4];
      // At x0 = 0 the columns are 0, 0, 1, 2, so the border pixel stands in for its absent
      // neighbour.
      for (int j = 0; j < 4; ++j) columns[j] = std::clamp(x0 - 1 + j, 0, image.width - 1);
      float value = 0;
      for (int r = 0; r < 4; ++r) {
        const uint8_t* p =
            pixels + static_cast<ptrdiff_t>(std::clamp(y0 - 1 + r, 0, image.height - 1)) * stride;
        value += wy[r] * (wx[0] * p[columns[0]] + wx[1] * p[columns[1]] + wx[2] * p[columns[2]] +
                          wx[3] * p[columns[3]]);
      }
      sum += value;
      x += stepX;
      y += stepY;
    }
    profile[static_cast<size_t>(i)] = sum * scale;
  }
}

}  // namespace quillon
