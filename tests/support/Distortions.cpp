/*
 * Simulates print and camera defects on grey images, pixel by pixel. The functions keep no state,
 * so the result of one can be fed to the next, and the order matters: noise added before a blur is
 * softened by it. Those that move the picture, apart from plain copying onto a larger canvas, go
 * over the output pixels and look up where each came from, so that no holes appear. What falls
 * outside the source becomes background or repeats the edge, depending on the function.
 */
#include "support/Distortions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "core/PerspectiveTransform.h"

namespace quillon::test {
namespace {

// Rounds first, then limits: 99.6 gives 100, -3 gives 0 and 300 gives 255. Without the limit the
// cast to uint8_t would wrap round.
uint8_t Clamped(double value) {
  return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(value)), 0, 255));
}

}  // namespace

TTestImage OnCanvas(const TTestImage& image, int margin, uint8_t background) {
  TTestImage canvas = TTestImage::Grey(image.width + 2 * margin, image.height + 2 * margin,
                                       background);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) canvas.setGrey(x + margin, y + margin, image.grey(x, y));
  return canvas;
}

TTestImage Turned(const TTestImage& image, double degrees, uint8_t background) {
  const double a = degrees * std::numbers::pi / 180;
  const double c = std::cos(a);
  const double s = std::sin(a);
  // The bounding box of the turned image: 100 x 50 at 30 degrees needs 86.6 + 25, so 112 across,
  // and 50 + 43.3, so 94 down.
  const int width = static_cast<int>(std::ceil(std::abs(image.width * c) + std::abs(image.height * s)));
  const int height = static_cast<int>(std::ceil(std::abs(image.width * s) + std::abs(image.height * c)));
  TTestImage turned = TTestImage::Grey(width, height, background);
  const double cx = image.width / 2.0, cy = image.height / 2.0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The source point of each pixel: the inverse turn about the centres.
      const double ox = x + 0.5 - width / 2.0;
      const double oy = y + 0.5 - height / 2.0;
      // Pixel centres lie at half coordinates, hence + 0.5 before the turn and - 0.5 after it; at
      // 0 degrees sx is exactly x. With y pointing down, positive degrees turn the picture
      // anticlockwise, the opposite of PlaceGrid.
      const double sx = c * ox - s * oy + cx - 0.5;
      const double sy = s * ox + c * oy + cy - 0.5;
      const int x0 = static_cast<int>(std::floor(sx));
      const int y0 = static_cast<int>(std::floor(sy));
      // Neighbours past the border read as background, so the image's edges fade into the canvas.
      const auto at = [&](int px, int py) -> double {
        if (px < 0 || py < 0 || px >= image.width || py >= image.height) return background;
        return image.grey(px, py);
      };
      const double fx = sx - x0, fy = sy - y0;
      const double top = at(x0, y0) + fx * (at(x0 + 1, y0) - at(x0, y0));
      const double bottom = at(x0, y0 + 1) + fx * (at(x0 + 1, y0 + 1) - at(x0, y0 + 1));
      turned.setGrey(x, y, Clamped(top + fy * (bottom - top)));
    }
  return turned;
}

TTestImage WithLevels(const TTestImage& image, int black, int white) {
  TTestImage mapped = image;
  // With black 60 and white 180, level 128 becomes 60 + 128 * 120 / 255, about 120.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      mapped.setGrey(x, y, Clamped(black + image.grey(x, y) * (white - black) / 255.0));
  return mapped;
}

TTestImage WithGaussianNoise(const TTestImage& image, double sigma, unsigned seed) {
  TTestImage noisy = image;
  std::mt19937 random(seed);
  // The standard leaves this distribution's algorithm open, so the same seed may give other noise
  // with another standard library.
  std::normal_distribution<double> noise(0, sigma);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      noisy.setGrey(x, y, Clamped(image.grey(x, y) + noise(random)));
  return noisy;
}

TTestImage GaussianBlurred(const TTestImage& image, double sigma) {
  // Three deviations each way hold nearly all the weight: sigma 1 gives 7 weights. sigma must be
  // above 0, since the exponent divides by its square.
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(static_cast<size_t>(2 * radius + 1));
  double total = 0;
  for (int k = -radius; k <= radius; ++k)
    total += kernel[static_cast<size_t>(k + radius)] = std::exp(-k * k / (2 * sigma * sigma));
  // Weights that sum to 1 keep an even area at its level.
  for (double& weight : kernel) weight /= total;
  const int w = image.width, h = image.height;
  // The blur runs across, then down, which equals the full two-dimensional kernel at far less
  // work. The middle result stays in double so that rounding happens once.
  std::vector<double> across(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double sum = 0;
      for (int k = -radius; k <= radius; ++k)
        sum += kernel[static_cast<size_t>(k + radius)] * image.grey(std::clamp(x + k, 0, w - 1), y);
      across[static_cast<size_t>(y) * w + x] = sum;
    }
  TTestImage blurred = image;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double sum = 0;
      for (int k = -radius; k <= radius; ++k)
        sum += kernel[static_cast<size_t>(k + radius)] *
               across[static_cast<size_t>(std::clamp(y + k, 0, h - 1)) * w + x];
      blurred.setGrey(x, y, Clamped(sum));
    }
  return blurred;
}

TTestImage UnderGradient(const TTestImage& image, double darkest) {
  TTestImage lit = image;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // With darkest 0.4 the middle column gets 0.7, so 200 becomes 140. The max avoids dividing
      // by zero when the image is one pixel wide.
      const double light = darkest + (1 - darkest) * x / std::max(1, image.width - 1);
      lit.setGrey(x, y, Clamped(image.grey(x, y) * light));
    }
  return lit;
}

TTestImage InPerspective(const TTestImage& image, double shrink, uint8_t background) {
  const double w = image.width, h = image.height;
  // Half the shrink goes to each side: 0.2 of a width of 100 moves both top corners in by 10,
  // leaving 80.
  const double s = shrink * w / 2;
  // The image's corners onto a trapezium narrower at the top, and back for sampling.
  const auto back = TPerspectiveTransform::quadrilateralToQuadrilateral(
      s, 0, w - s, 0, w, h, 0, h, 0, 0, w, 0, w, h, 0, h);
  TTestImage out = TTestImage::Grey(image.width, image.height, background);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const PointF p = back.map({x + 0.5, y + 0.5});
      const int u = static_cast<int>(std::floor(p.x)), v = static_cast<int>(std::floor(p.y));
      // Points outside the trapezium keep the background the canvas was filled with.
      if (u < 0 || v < 0 || u >= image.width || v >= image.height) continue;
      out.setGrey(x, y, image.grey(u, v));
    }
  return out;
}

TTestImage OnScreen(const TTestImage& image, int cells, double pitch, double glare, double glareX, double glareY) {
  // The screen: image pixels as cells, each cell's last row and column dark.
  const int sw = image.width * cells, sh = image.height * cells;
  auto screen = [&](int u, int v) {
    const bool gap = u % cells == cells - 1 || v % cells == cells - 1;
    // White becomes 167.5 and black 40; in the gaps 67 and 16.
    const double level = image.grey(u / cells, v / cells) * 0.5 + 40;
    return gap ? level * 0.4 : level;
  };
  const int width = static_cast<int>(sw / pitch), height = static_cast<int>(sh / pitch);
  TTestImage out = TTestImage::Grey(width, height, 0);
  const double radius = std::max(width, height) / 4.0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // A camera pixel averages the screen pixels it covers.
      const int u0 = static_cast<int>(x * pitch), u1 = std::min(sw, static_cast<int>((x + 1) * pitch));
      const int v0 = static_cast<int>(y * pitch), v1 = std::min(sh, static_cast<int>((y + 1) * pitch));
      double sum = 0;
      int n = 0;
      for (int v = v0; v < v1; ++v)
        for (int u = u0; u < u1; ++u, ++n) sum += screen(u, v);
      const double d = std::hypot(x - glareX, y - glareY) / radius;
      // A pitch below 1 can leave a pixel with no screen pixel to average, hence the test of n.
      // The glare falls to about 37% at one radius from its centre.
      const double level = (n > 0 ? sum / n : 0) + glare * std::exp(-d * d);
      out.setGrey(x, y, static_cast<uint8_t>(std::clamp(level, 0.0, 255.0)));
    }
  return out;
}

TTestImage Creased(const TTestImage& image, double x, double y, double degrees, double depth, double shift) {
  const double a = degrees * M_PI / 180;
  const double nx = -std::sin(a), ny = std::cos(a);  // across the fold
  TTestImage out = image;
  for (int v = 0; v < image.height; ++v)
    for (int u = 0; u < image.width; ++u) {
      const double across = (u - x) * nx + (v - y) * ny;
      double su = u, sv = v;
      // Reading from shift pixels back moves the far side forward. At 0 degrees with shift 3, the
      // row just below the fold shows what lay 3 rows higher, so a strip along the fold appears
      // twice.
      if (across > 0) su -= shift * nx, sv -= shift * ny;
      const int iu = std::clamp(static_cast<int>(std::lround(su)), 0, image.width - 1);
      const int iv = std::clamp(static_cast<int>(std::lround(sv)), 0, image.height - 1);
      // On the fold the level is multiplied by 1 - depth; with depth 0.5 that is 0.5, and two
      // pixels away already 0.82.
      const double shadow = 1 - depth * std::exp(-across * across / 4);
      out.setGrey(u, v, static_cast<uint8_t>(std::clamp(image.grey(iu, iv) * shadow, 0.0, 255.0)));
    }
  return out;
}

TTestImage Mirrored(const TTestImage& image) {
  TTestImage out = image;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) out.setGrey(x, y, image.grey(image.width - 1 - x, y));
  return out;
}

TTestImage Negative(const TTestImage& image) {
  TTestImage out = image;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) out.setGrey(x, y, static_cast<uint8_t>(255 - image.grey(x, y)));
  return out;
}

TTestImage SideBySide(const std::vector<TTestImage>& images, int gap, uint8_t background) {
  // Starts with the left gap, and each image adds its own gap on the right: widths 100 and 60 with
  // gap 10 make 190.
  int width = gap, height = 0;
  for (const TTestImage& image : images) {
    width += image.width + gap;
    height = std::max(height, image.height);
  }
  TTestImage page = TTestImage::Grey(width, height + 2 * gap, background);
  int left = gap;
  for (const TTestImage& image : images) {
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) page.setGrey(left + x, gap + y, image.grey(x, y));
    left += image.width + gap;
  }
  return page;
}

}  // namespace quillon::test
