// Module values of blurred symbols from a blur model fitted to the fixed patterns: qrencode
// symbols blurred in light (as a lens or a moving camera blurs them), then encoded to grey.
#include "qrcode/detector/EqualisedModules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/GridSampler.h"
#include "qrcode/decoder/QRDecoder.h"
#include "support/QrRendering.h"

namespace quillon {
namespace {

constexpr int kModule = 6;  // pixels per module
constexpr int kQuiet = 4;

struct Blurred {
  std::vector<uint8_t> grey;
  int size = 0;  // width and height
  std::vector<PointF> centres;
};

// The symbol upright, its light falling off to `shade` of full toward the right, blurred by
// a Gaussian of sigma modules across and down (motion: down only), then encoded to grey as
// the square root of light.
Blurred Render(const TBitMatrix& grid, double sigma, bool motion, double shade) {
  const int n = grid.width(), size = (n + 2 * kQuiet) * kModule;
  std::vector<double> light(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int mx = x / kModule - kQuiet, my = y / kModule - kQuiet;
      const bool dark = mx >= 0 && my >= 0 && mx < n && my < n && grid.GetBit(mx, my);
      light[static_cast<size_t>(y) * size + x] =
          (dark ? 0.04 : 0.85) * (1 - (1 - shade) * x / size);
    }
  const double s = sigma * kModule;
  const int reach = static_cast<int>(std::ceil(3 * s));
  std::vector<double> kernel(2 * reach + 1);
  double total = 0;
  for (int k = -reach; k <= reach; ++k) total += kernel[k + reach] = std::exp(-k * k / (2 * s * s));
  for (double& k : kernel) k /= total;
  const auto pass = [&](int dx, int dy) {
    std::vector<double> out(light.size());
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        double sum = 0;
        for (int k = -reach; k <= reach; ++k) {
          const int px = std::clamp(x + k * dx, 0, size - 1), py = std::clamp(y + k * dy, 0, size - 1);
          sum += kernel[k + reach] * light[static_cast<size_t>(py) * size + px];
        }
        out[static_cast<size_t>(y) * size + x] = sum;
      }
    light = std::move(out);
  };
  if (!motion) pass(1, 0);
  pass(0, 1);
  Blurred image{std::vector<uint8_t>(light.size()), size, {}};
  for (size_t i = 0; i < light.size(); ++i)
    image.grey[i] = static_cast<uint8_t>(std::lround(255 * std::sqrt(light[i])));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      image.centres.push_back({(x + kQuiet + 0.5) * kModule, (y + kQuiet + 0.5) * kModule});
  return image;
}

std::string Read(const std::optional<GreyModules>& modules) {
  if (!modules) return "";
  TQRDecoder decoder;
  TBitMatrix bits = modules->bits;
  auto decoded = decoder.decode(bits);
  if (!decoded) decoded = decoder.decodeWithDoubts(modules->bits, modules->doubtful);
  return decoded ? decoded->Text() : "";
}

// Blur that merges lone modules into their neighbours' grey: a threshold on the grey at each
// module centre misreads too many modules to correct, the fitted model reads the symbol.
TEST(EqualisedModulesTest, ReadsWhereBlurMergesModules) {
  const std::string text = "https://example.com/out-of-focus?id=4711";
  const struct {
    const char* name;
    int version;
    double sigma;
    bool motion;
    double shade;
  } cases[] = {
      {"defocus", 3, 0.62, false, 1.0},
      {"defocus, light falling off", 6, 0.62, false, 0.6},
      {"camera moving", 4, 0.8, true, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TBitMatrix grid = test::EncodeQr(text, c.version, 'M');
    const int n = grid.width();
    const Blurred image = Render(grid, c.sigma, c.motion, c.shade);
    auto thresholded =
        sampleModulesFromGrey(image.grey.data(), image.size, image.size, n, n, image.centres);
    ASSERT_NE(thresholded, nullptr);
    EXPECT_EQ(TQRDecoder().decode(*thresholded), nullptr);
    EXPECT_EQ(Read(EqualiseModules(image.grey.data(), image.size, image.size, n, image.centres)),
              text);
  }
}

// A sharp grid is left to the threshold readings; a flat one and one placed off the image
// give nothing either.
TEST(EqualisedModulesTest, NothingWithoutBlurContrastOrImage) {
  {
    const TBitMatrix grid = test::EncodeQr("in focus", 2, 'M');
    const Blurred image = Render(grid, 0.1, false, 1.0);
    EXPECT_FALSE(EqualiseModules(image.grey.data(), image.size, image.size, grid.width(),
                                 image.centres));
  }
  const int n = 25;
  std::vector<PointF> centres;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) centres.push_back({x + 0.5, y + 0.5});
  const std::vector<uint8_t> flat(static_cast<size_t>(n) * n, 128);
  EXPECT_FALSE(EqualiseModules(flat.data(), n, n, n, centres));
  centres.back() = {n + 5.0, n + 5.0};
  EXPECT_FALSE(EqualiseModules(flat.data(), n, n, n, centres));
}

// Noise that the fit reads as a symbol's modules must not decode.
TEST(EqualisedModulesTest, NoiseGivesNoText) {
  const int n = 29, size = n * kModule;
  std::mt19937 random(7);
  for (int k = 0; k < 40; ++k) {
    std::vector<uint8_t> grey(static_cast<size_t>(size) * size);
    for (uint8_t& g : grey) g = static_cast<uint8_t>(random() % 256);
    std::vector<PointF> centres;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) centres.push_back({(x + 0.5) * kModule, (y + 0.5) * kModule});
    EXPECT_EQ(Read(EqualiseModules(grey.data(), size, size, n, centres)), "");
  }
}

}  // namespace
}  // namespace quillon
