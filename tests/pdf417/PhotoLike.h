#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>

#include "support/Distortions.h"
#include "support/TestImages.h"

namespace quillon::test {

// How a phone sees a printed PDF417 symbol: the flat symbol laid on a card that is turned,
// tilted, curled around its vertical axis, then blurred, lit unevenly with glare stripes and
// noisy. module is the output's pixels per module.
struct TPhotoLike {
  double module = 2.0;
  double degrees = 0;
  double tilt = 0;     // perspective: 0 none, 0.3 the far side shrunk by 30 %
  double curl = 0;     // 0 flat, 1 a quarter of a cylinder across the symbol's width
  double blur = 0;     // sigma in pixels
  double noise = 0;    // sigma in grey levels
  int glareStripes = 0;
  bool mirrored = false;
  unsigned seed = 1;
};

// A licence-like text: the AAMVA header and data elements, about 300 characters.
inline std::string LicenceText(unsigned seed) {
  std::mt19937 random(seed);
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + random() % 10);
    return s;
  };
  return "@\n\x1e\rANSI 636014090102DL00410288ZC03290024DLDAQD" + digits(7) +
         "\nDCSSAMPLE\nDDEN\nDACJANE\nDDFN\nDADMARIE\nDDGN\nDCAC\nDCBNONE\nDCDNONE\nDBD" + digits(8) +
         "\nDBB" + digits(8) + "\nDBA" + digits(8) + "\nDBC2\nDAU065 IN\nDAYBLU\nDAG" + digits(4) +
         " MAIN STREET\nDAIANYTOWN\nDAJCA\nDAK" + digits(9) + "  \nDCF" + digits(20) +
         "\nDCGUSA\nDAW120\nDCK" + digits(17) + "\nDDAF\nDDB08292017\nZCZCA" + digits(6) + "\n";
}

// flat: the encoder's image at srcModule pixels a module.
inline TTestImage PhotoOf(const TTestImage& flat, double srcModule, const TPhotoLike& p) {
  const double scale = p.module / srcModule;
  const double w = flat.width * scale, h = flat.height * scale;
  const double a = p.degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  const double margin = 0.15 * std::max(w, h) + 10;
  const double diag = std::hypot(w, h);
  const int W = static_cast<int>(diag + 2 * margin), H = W;
  TTestImage out = TTestImage::Grey(W, H, 235);
  // Symbol coordinates u, v in 0..1 of the output point: undo the turn, the tilt and the curl.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double total = 0;
      for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 2; ++sx) {
          const double ox = x + 0.25 + 0.5 * sx - W / 2.0, oy = y + 0.25 + 0.5 * sy - H / 2.0;
          double px = c * ox + s * oy, py = -s * ox + c * oy;  // upright, centred
          // Tilt: the right side farther away, rows converge.
          double u = px / w + 0.5;
          const double depth = 1 - p.tilt * u;
          const double v = (py / h) / depth + 0.5;
          // Curl: the card bends away at both sides; what is seen at u comes from arc length.
          if (p.curl > 0) {
            const double theta = p.curl * std::numbers::pi / 4;
            const double t = std::clamp((u - 0.5) * 2 * std::sin(theta), -1.0, 1.0);
            u = 0.5 + std::asin(t) / (2 * theta);
          }
          double fu = (p.mirrored ? 1 - u : u) * flat.width, fv = v * flat.height;
          double g = 235;
          if (fu >= 0 && fv >= 0 && fu < flat.width - 1 && fv < flat.height - 1) {
            const int x0 = static_cast<int>(fu), y0 = static_cast<int>(fv);
            const double dx = fu - x0, dy = fv - y0;
            const double top = flat.grey(x0, y0) + dx * (flat.grey(x0 + 1, y0) - flat.grey(x0, y0));
            const double bottom = flat.grey(x0, y0 + 1) + dx * (flat.grey(x0 + 1, y0 + 1) - flat.grey(x0, y0 + 1));
            g = 30 + (top + dy * (bottom - top)) * (225.0 / 255);
          }
          total += g;
        }
      out.setGrey(x, y, static_cast<uint8_t>(total / 4));
    }
  if (p.blur > 0) out = GaussianBlurred(out, p.blur);
  std::mt19937 random(p.seed);
  for (int k = 0; k < p.glareStripes; ++k) {
    // A bright band across the card at a random angle, its peak washing ink out to grey.
    std::uniform_real_distribution<double> uni(0, 1);
    const double angle = uni(random) * std::numbers::pi, off = (uni(random) - 0.5) * W * 0.6;
    const double width = W * (0.03 + 0.05 * uni(random)), strength = 0.5 + 0.3 * uni(random);
    const double nx = std::cos(angle), ny = std::sin(angle);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const double d = (x - W / 2.0) * nx + (y - H / 2.0) * ny - off;
        const double g = strength * std::exp(-d * d / (2 * width * width));
        const double v = out.grey(x, y) + g * (255 - out.grey(x, y));
        out.setGrey(x, y, static_cast<uint8_t>(std::min(255.0, v)));
      }
  }
  if (p.noise > 0) out = WithGaussianNoise(out, p.noise, p.seed);
  return out;
}

}  // namespace quillon::test
