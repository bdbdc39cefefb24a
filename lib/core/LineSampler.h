#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quillon {

// A greyscale image as the line sampler reads it: row-major bytes, rows `width` apart.
// The bytes are borrowed and must outlive every use of the view.
struct TGreyView {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// A straight segment across an image: `count` sample points a pixel apart starting at
// (x, y), stepping by the unit vector (dx, dy).
struct TImageLine {
  float x = 0;
  float y = 0;
  float dx = 1;
  float dy = 0;
  int count = 0;

  float X(float t) const { return x + t * dx; }
  float Y(float t) const { return y + t * dy; }
};

// How each sample of a line averages along the bars it crosses: count bilinear samples
// (odd), spacing pixels apart, perpendicular to the line and centred on it.
struct TAcross {
  int count = 1;
  float spacing = 1;

  // How far inside the image a line's samples must lie.
  float Margin() const { return (count - 1) / 2 * spacing + 1; }
};

// The longest part of the infinite line through (px, py) in direction (dx, dy) (a unit
// vector) whose points lie at least margin pixels inside the image; nullopt when under two
// samples remain.
std::optional<TImageLine> ClipLine(int width, int height, float px, float py, float dx, float dy,
                                   float margin);

// Fills profile with one value per sample point of line, each the mean of the samples across
// it, so that a line across bars averages along them. REQUIRES: every sample lies
// across.Margin() inside the image (ClipLine with that margin); across.count >= 1. profile
// is reused.
void SampleLine(const TGreyView& image, const TImageLine& line, TAcross across,
                std::vector<float>& profile);

// As SampleLine, but each sample interpolated by cubic convolution over 4 x 4 pixels, and the
// line's step (dx, dy) may be shorter than a pixel: bars of one or two pixels keep the
// contrast bilinear interpolation averages away between pixels, so a line sampled a half
// pixel apart resolves them. The across direction is the step's perpendicular, spacing pixels
// apart. Samples by or past the image's border read its outermost pixels. REQUIRES:
// across.count >= 1.
void SampleLineCubic(const TGreyView& image, const TImageLine& line, TAcross across,
                     std::vector<float>& profile);

}  // namespace quillon
