/*
 * Gauges how dark a greyscale image is from a sampled histogram, and brightens its low tones
 * through a 256-entry lookup table, writing the result to a new buffer.
 */
#include "core/DarkTones.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "core/RGBLuminanceSource.h"

namespace quillon {

int MedianLuminance(const TLuminanceSource& source) {
  const auto pixels = source.Matrix();
  const int width = source.Width(), height = source.Height();
  std::array<int64_t, 256> histogram{};
  int64_t count = 0;
  for (int y = 0; y < height; y += 4) {
    const uint8_t* row = pixels->data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; x += 4) ++histogram[row[x]];
  }
  for (const int64_t n : histogram) count += n;
  int64_t seen = 0;
  for (int grey = 0; grey < 256; ++grey) {
    seen += histogram[grey];
    // Stops at the lower of two middle greys: samples 10 and 200 give 10, as 2 * 1 >= 2. Without
    // samples 0 >= 0 holds at once, giving 0.
    if (2 * seen >= count) return grey;
  }
  return 255;
}

std::shared_ptr<TLuminanceSource> LiftDarkTones(const TLuminanceSource& source) {
  const int width = source.Width(), height = source.Height();
  if (width <= 0 || height <= 0) return nullptr;
  // Built once, on the first call that gets here; grey 64 maps to 128.
  static const std::array<uint8_t, 256> kCurve = [] {
    std::array<uint8_t, 256> curve{};
    for (int grey = 0; grey < 256; ++grey)
      curve[grey] = static_cast<uint8_t>(std::lround(255.0 * std::sqrt(grey / 255.0)));
    return curve;
  }();
  const auto pixels = source.Matrix();
  auto lifted = std::make_shared<TLuminances>(pixels->size());
  for (size_t i = 0; i < pixels->size(); ++i) (*lifted)[i] = kCurve[(*pixels)[i]];
  return std::make_shared<TRGBLuminanceSource>(std::move(lifted), width, height);
}

}  // namespace quillon
