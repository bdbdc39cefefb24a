#include "support/Zint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>

namespace quillon::test {

TTestImage RenderZint(const TTempDir& dir, const std::string& args, const std::string& data) {
  static std::atomic<int> counter{0};
  const std::filesystem::path file = dir / ("zint" + std::to_string(counter++) + ".png");
  std::string output;
  const std::string command = "zint " + args + " -o " + ShellQuote(file.string()) + " -d " +
                              ShellQuote(data) + " 2>&1";
  if (RunCommand(command, &output) != 0 || !std::filesystem::exists(file)) {
    ADD_FAILURE() << command << ": " << output;
    return {};
  }
  return LoadImageFile(file);
}

TTestImage Rotated180(const TTestImage& image) {
  TTestImage turned = TTestImage::Grey(image.width, image.height, 255);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      turned.setGrey(image.width - 1 - x, image.height - 1 - y, image.grey(x, y));
  return turned;
}

TTestImage BoxBlurred(const TTestImage& image, int radius) {
  TTestImage blurred = image;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      int sum = 0;
      int count = 0;
      for (int dx = -radius; dx <= radius; ++dx) {
        const int sx = std::clamp(x + dx, 0, image.width - 1);
        sum += image.grey(sx, y);
        ++count;
      }
      blurred.setGrey(x, y, static_cast<uint8_t>(sum / count));
    }
  return blurred;
}

TTestImage WithNoise(const TTestImage& image, int amplitude, unsigned seed) {
  TTestImage noisy = image;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-amplitude, amplitude);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      noisy.setGrey(x, y, static_cast<uint8_t>(std::clamp(image.grey(x, y) + noise(random), 0, 255)));
  return noisy;
}

}  // namespace quillon::test
