#include "core/LineSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quillon {
namespace {

// Clipped lines in every direction keep every sample and its perpendicular neighbours inside
// the image, and reach across it.
TEST(LineSampler, ClippedLinesStayInsideTheMargin) {
  constexpr int kWidth = 50, kHeight = 30;
  constexpr float kMargin = 3;
  for (int degrees = 0; degrees < 360; degrees += 15) {
    SCOPED_TRACE(degrees);
    const float a = degrees * 3.14159265f / 180;
    const auto line = ClipLine(kWidth, kHeight, 20, 12, std::cos(a), std::sin(a), kMargin);
    ASSERT_TRUE(line);
    EXPECT_GE(line->count, 20);
    for (float t : {0.0f, static_cast<float>(line->count - 1)}) {
      EXPECT_GE(line->X(t), kMargin - 1e-3f);
      EXPECT_LE(line->X(t), kWidth - 1 - kMargin + 1e-3f);
      EXPECT_GE(line->Y(t), kMargin - 1e-3f);
      EXPECT_LE(line->Y(t), kHeight - 1 - kMargin + 1e-3f);
    }
  }
  EXPECT_FALSE(ClipLine(kWidth, kHeight, 20, 40, 1, 0, kMargin));  // below the image
  EXPECT_FALSE(ClipLine(4, 4, 2, 2, 1, 0, kMargin));               // no room inside the margin
}

// A ramp of 2 levels a pixel across and 3 down, on which interpolation is exact.
std::vector<uint8_t> Ramp(int width, int height) {
  std::vector<uint8_t> pixels(width * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[y * width + x] = static_cast<uint8_t>(2 * x + 3 * y);
  return pixels;
}

// Bilinear sampling is exact on a linear ramp, and the perpendicular average of a ramp is its
// value on the line itself.
TEST(LineSampler, SamplesInterpolateAndAverageAcrossTheLine) {
  constexpr int kWidth = 40, kHeight = 40;
  const std::vector<uint8_t> pixels = Ramp(kWidth, kHeight);
  const TGreyView image{pixels.data(), kWidth, kHeight};
  const float d = std::sqrt(0.5f);
  const auto line = ClipLine(kWidth, kHeight, 10.25f, 10.5f, d, d, TAcross{3, 2.5f}.Margin());
  ASSERT_TRUE(line);
  std::vector<float> profile;
  for (TAcross across : {TAcross{1, 1}, TAcross{5, 1}, TAcross{3, 2.5f}}) {
    SampleLine(image, *line, across, profile);
    ASSERT_EQ(static_cast<int>(profile.size()), line->count);
    for (int i = 0; i < line->count; ++i)
      EXPECT_NEAR(profile[i], 2 * line->X(i) + 3 * line->Y(i), 1e-3f) << i;
  }
}

// Averaging along the bars removes a dot of damage that a single sample would take for a bar.
TEST(LineSampler, AveragingAlongTheBarsSoftensADot) {
  constexpr int kWidth = 30, kHeight = 30;
  std::vector<uint8_t> pixels(kWidth * kHeight, 200);
  pixels[15 * kWidth + 12] = 0;
  const TGreyView image{pixels.data(), kWidth, kHeight};
  const auto line = ClipLine(kWidth, kHeight, 0, 15, 1, 0, 4);
  ASSERT_TRUE(line);
  std::vector<float> single, averaged;
  SampleLine(image, *line, TAcross{1, 1}, single);
  SampleLine(image, *line, TAcross{7, 1}, averaged);
  const int at = static_cast<int>(12 - line->x);
  EXPECT_FLOAT_EQ(single[at], 0);
  EXPECT_NEAR(averaged[at], 200 * 6 / 7.0f, 1e-3f);
}

// Cubic convolution is exact on a linear ramp as well, at half-pixel steps, its across
// direction a pixel-sized perpendicular of the shorter step; a line running off the image
// reads the outermost pixels.
TEST(LineSampler, CubicSamplesAtHalfPixelsAndAtTheBorder) {
  constexpr int kWidth = 40, kHeight = 40;
  const std::vector<uint8_t> pixels = Ramp(kWidth, kHeight);
  const TGreyView image{pixels.data(), kWidth, kHeight};
  const float d = std::sqrt(0.5f) / 2;
  const TImageLine line{10.25f, 10.5f, d, d, 30};
  std::vector<float> profile;
  for (TAcross across : {TAcross{1, 1}, TAcross{3, 2.5f}}) {
    SampleLineCubic(image, line, across, profile);
    ASSERT_EQ(static_cast<int>(profile.size()), line.count);
    for (int i = 0; i < line.count; ++i)
      EXPECT_NEAR(profile[i], 2 * line.X(i) + 3 * line.Y(i), 1e-3f) << i;
  }
  const TImageLine off{-5, 20, 0.5f, 0, 20};
  SampleLineCubic(image, off, TAcross{1, 1}, profile);
  EXPECT_NEAR(profile[0], pixels[20 * kWidth], 1e-3f);
}

}  // namespace
}  // namespace quillon
