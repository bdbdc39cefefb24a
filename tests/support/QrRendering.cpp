/*
 * Produces synthetic pictures of QR symbols whose exact position is known. The encoding functions
 * get a module grid from qrencode, a TPlacement fixes where its corners fall in the image, and
 * RenderSymbol maps each pixel back through that placement to find the module it shows.
 * RenderUpright is the direct route for whole-pixel modules. Blur, AddNoise and JpegRoundTrip then
 * degrade a picture, and Threshold turns one back into bits. Randomness comes from the caller's
 * seed, so a scene can be repeated.
 */
#include "support/QrRendering.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "support/QRSymbols.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace quillon::test {
namespace {

// In modules. RenderSymbol paints this margin and RotatedPlacement reserves room for it, so the
// two must agree.
constexpr int kQuietZone = 4;

// A plane projective map in double precision, row vector times matrix: (x, y, 1) M.
struct THomography {
  // With row vectors, row 2 holds the translation and column 2 the perspective terms.
  double m[3][3];

  TPointF Apply(double x, double y) const {
    const double den = m[0][2] * x + m[1][2] * y + m[2][2];
    return {(m[0][0] * x + m[1][0] * y + m[2][0]) / den,
            (m[0][1] * x + m[1][1] * y + m[2][1]) / den};
  }

  // The unit square (0,0), (1,0), (1,1), (0,1) onto the corners.
  static THomography SquareTo(const std::array<TPointF, 4>& q) {
    // Both sums vanish for a parallelogram, which makes g and h zero and the map affine. Corners
    // (0,0), (10,0), (10,10), (0,10) give dx3 = 0 - 10 + 10 - 0 = 0.
    const double dx3 = q[0].x - q[1].x + q[2].x - q[3].x;
    const double dy3 = q[0].y - q[1].y + q[2].y - q[3].y;
    const double dx1 = q[1].x - q[2].x, dx2 = q[3].x - q[2].x;
    const double dy1 = q[1].y - q[2].y, dy2 = q[3].y - q[2].y;
    // Zero when corners 1, 2 and 3 lie on one line, so the corners must form a real quadrilateral.
    const double den = dx1 * dy2 - dx2 * dy1;
    const double g = (dx3 * dy2 - dx2 * dy3) / den;
    const double h = (dx1 * dy3 - dx3 * dy1) / den;
    THomography t{};
    // The g term cancels the division in Apply: at (1, 0) the numerator is q[1].x * (1 + g) and
    // the denominator 1 + g.
    t.m[0][0] = q[1].x - q[0].x + g * q[1].x;
    t.m[1][0] = q[3].x - q[0].x + h * q[3].x;
    t.m[2][0] = q[0].x;
    t.m[0][1] = q[1].y - q[0].y + g * q[1].y;
    t.m[1][1] = q[3].y - q[0].y + h * q[3].y;
    t.m[2][1] = q[0].y;
    t.m[0][2] = g;
    t.m[1][2] = h;
    t.m[2][2] = 1;
    return t;
  }

  // The inverse up to a factor, which the projective division cancels.
  THomography Adjugate() const {
    THomography a{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        // Taking the indices cyclically gives each cofactor its sign without a separate factor,
        // and swapping r and c does the transposition.
        const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
        a.m[r][c] = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
      }
    return a;
  }
};

uint8_t ClampGrey(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

TBitMatrix EncodeQr(const std::string& text, int version, char level,
                    const std::string& extraArgs) {
  const std::string options = "-v " + std::to_string(version) + " -l " +
                              std::string(1, level) + " " + extraArgs;
  std::optional<TBitMatrix> grid = QrencodeSymbols({{options, text}})[0];
  EXPECT_TRUE(grid) << "qrencode " << options << " refused " << text;
  // EXPECT_TRUE records the failure but lets the test go on, so a refusal still has to return some
  // grid; it is 1 by 1.
  return grid ? std::move(*grid) : TBitMatrix(1, 1);
}

std::vector<TBitMatrix> EncodeStructuredQr(const std::string& text, int version, char level) {
  TTempDir dir;
  const std::string command = "qrencode -S -s 1 -m 0 -v " + std::to_string(version) + " -l " +
                              std::string(1, level) + " -o " +
                              ShellQuote((dir / "part.png").string()) + " " + ShellQuote(text);
  EXPECT_EQ(RunCommand(command), 0) << command;
  std::vector<TBitMatrix> parts;
  // qrencode -S numbers its files from the -o name: part-01.png, part-02.png and so on. The first
  // missing number ends the sequence, so a failed command gives an empty list.
  for (int k = 1;; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "part-%02d.png", k);
    if (!std::filesystem::exists(dir / name)) break;
    parts.push_back(Threshold(LoadImageFile(dir / name)));
  }
  return parts;
}

// Module coordinates are divided by size to reach the unit square that SquareTo maps from. Whole
// numbers are module edges, so a module's centre is at .5.
TPointF TPlacement::ToImage(int size, double u, double v) const {
  return THomography::SquareTo(corners).Apply(u / size, v / size);
}

// A finder pattern is 7 modules wide, hence 3.5. The alignment pattern is centred 6.5 modules from
// the far edges: 18.5 for the 25 modules of version 2.
std::array<TPointF, 4> TPlacement::Landmarks(int size) const {
  return {ToImage(size, 3.5, size - 3.5), ToImage(size, 3.5, 3.5), ToImage(size, size - 3.5, 3.5),
          ToImage(size, size - 6.5, size - 6.5)};
}

// For size 21, moduleSize 4 and quiet 4 the origin is 16, the extent 84 and the canvas 116.
// canvasSize is written unconditionally and must not be null.
TPlacement UprightPlacement(int size, double moduleSize, int quiet, int* canvasSize) {
  const double origin = quiet * moduleSize;
  const double extent = size * moduleSize;
  *canvasSize = static_cast<int>(std::ceil(2 * origin + extent));
  return TPlacement{{TPointF{origin, origin}, TPointF{origin + extent, origin},
                     TPointF{origin + extent, origin + extent}, TPointF{origin, origin + extent}}};
}

TPlacement RotatedPlacement(int size, double moduleSize, double degrees, int* canvasSize) {
  const double half = size * moduleSize / 2;
  // Half the diagonal of the symbol with its quiet zone and one spare module, so every angle fits.
  // Size 21 at 4 pixels gives 15.5 * 4 * 1.414 = 87.7, hence a canvas of 176.
  const double reach = (size / 2.0 + kQuietZone + 1) * moduleSize * std::sqrt(2.0);
  *canvasSize = static_cast<int>(std::ceil(2 * reach));
  const double c = *canvasSize / 2.0;
  const double a = degrees * M_PI / 180;
  TPlacement placement;
  const double du[4] = {-half, half, half, -half};
  const double dv[4] = {-half, -half, half, half};
  // Image y grows downwards, so this rotation is clockwise on screen: at 90 degrees the corner
  // (-half, -half) moves to (half, -half), the top right.
  for (int k = 0; k < 4; ++k)
    placement.corners[k] = {c + du[k] * std::cos(a) - dv[k] * std::sin(a),
                            c + du[k] * std::sin(a) + dv[k] * std::cos(a)};
  return placement;
}

// A background must be at least width by height, since its pixels are read at every position
// covered in part. The grid must be square: its width scales both axes.
TTestImage RenderSymbol(const TBitMatrix& grid, const TPlacement& placement, int width,
                        int height, const TTestImage* background) {
  TTestImage image = background != nullptr ? *background : TTestImage::Grey(width, height, 255);
  // Going from pixels to modules leaves no gaps, however the symbol is stretched.
  const THomography toModules = THomography::SquareTo(placement.corners).Adjugate();
  const int n = grid.width();
  constexpr int kSamples = 3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int sum = 0;
      int inside = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at 1/6, 1/2 and 5/6 of the pixel in each direction.
          const TPointF unit =
              toModules.Apply(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
          const double u = unit.x * n, v = unit.y * n;
          if (u < -kQuietZone || v < -kQuietZone || u >= n + kQuietZone || v >= n + kQuietZone)
            continue;
          ++inside;
          // floor, not a plain cast: -0.3 must become -1 and count as quiet zone, whereas
          // truncation would give module 0.
          const int mu = static_cast<int>(std::floor(u)), mv = static_cast<int>(std::floor(v));
          const bool dark = mu >= 0 && mv >= 0 && mu < n && mv < n && grid.GetBit(mu, mv);
          sum += dark ? 20 : 235;
        }
      }
      if (inside == 0) continue;
      // Samples outside the quiet zone keep the background's grey. With 6 light samples over grey
      // 200, (6 * 235 + 3 * 200) / 9 = 223.
      const int behind = image.grey(x, y) * (kSamples * kSamples - inside);
      image.setGrey(x, y, ClampGrey((sum + behind) / (kSamples * kSamples)));
    }
  }
  return image;
}

TTestImage RenderUpright(const TBitMatrix& grid, int moduleSize, int quiet,
                         TPlacement* placement) {
  int canvas = 0;
  const TPlacement drawn = UprightPlacement(grid.width(), moduleSize, quiet, &canvas);
  if (placement != nullptr) *placement = drawn;
  // Uses the same light and dark levels, 235 and 20, as RenderSymbol, but with hard edges.
  // Whole-number sizes make the canvas exact, so every module drawn below falls inside it.
  TTestImage image = TTestImage::Grey(canvas, canvas, 235);
  const int origin = quiet * moduleSize;
  for (int v = 0; v < grid.height(); ++v)
    for (int u = 0; u < grid.width(); ++u)
      if (grid.GetBit(u, v))
        for (int y = 0; y < moduleSize; ++y)
          for (int x = 0; x < moduleSize; ++x)
            image.setGrey(origin + u * moduleSize + x, origin + v * moduleSize + y, 20);
  return image;
}

TTestImage ClutterBackground(int width, int height, unsigned seed) {
  TTestImage image = TTestImage::Grey(width, height, 200);
  std::mt19937 random(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // One shape per 800 pixels: 384 for 640 by 480. Later shapes cover earlier ones.
  const int shapes = width * height / 800;
  for (int k = 0; k < shapes; ++k) {
    // Every third shape may be up to a sixth of the width, the others a fortieth; height does the
    // same with every fifth, which yields long bars as well as specks. The floor of 2 keeps the
    // range valid in small images.
    const int w = uniform(1, std::max(2, width / (k % 3 == 0 ? 6 : 40)));
    const int h = uniform(1, std::max(2, height / (k % 5 == 0 ? 6 : 40)));
    const int x0 = uniform(0, width - 1), y0 = uniform(0, height - 1);
    // One shape in four is dark (0 to 60), the rest range from 60 to 250.
    const uint8_t grey = static_cast<uint8_t>(uniform(0, 3) == 0 ? uniform(0, 60) : uniform(60, 250));
    for (int y = y0; y < std::min(height, y0 + h); ++y)
      for (int x = x0; x < std::min(width, x0 + w); ++x) image.setGrey(x, y, grey);
  }
  return image;
}

// Runs along rows into tmp, then along columns back into grey, which equals a square box at far
// less cost. radius must not be negative, or count would be zero. The write-back sets all three
// colours, so a coloured image turns grey.
void Blur(TTestImage& image, int radius) {
  const int w = image.width, h = image.height;
  std::vector<int> grey(static_cast<size_t>(w) * h), tmp(grey.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) grey[static_cast<size_t>(y) * w + x] = image.grey(x, y);
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int sum = 0, count = 0;
        for (int d = -radius; d <= radius; ++d)
          if (x + d >= 0 && x + d < w) sum += grey[static_cast<size_t>(y) * w + x + d], ++count;
        tmp[static_cast<size_t>(y) * w + x] = sum / count;
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int sum = 0, count = 0;
        for (int d = -radius; d <= radius; ++d)
          if (y + d >= 0 && y + d < h) sum += tmp[static_cast<size_t>(y + d) * w + x], ++count;
        grey[static_cast<size_t>(y) * w + x] = sum / count;
      }
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setGrey(x, y, static_cast<uint8_t>(grey[static_cast<size_t>(y) * w + x]));
}

// amplitude must not be negative, as the distribution needs an ordered range. Clamping keeps 250 +
// 20 at 255 instead of wrapping to 14.
void AddNoise(TTestImage& image, int amplitude, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-amplitude, amplitude);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.setGrey(x, y, ClampGrey(image.grey(x, y) + noise(random)));
}

TBitMatrix Threshold(const TTestImage& image) {
  TBitMatrix matrix(image.width, image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) matrix.SetBit(x, y, image.grey(x, y) < 128);
  return matrix;
}

TTestImage JpegRoundTrip(const TTestImage& image, int quality) {
  TTempDir dir;
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(image.width) * image.height * 3);
  // The JPEG writer takes RGB, so the bytes are reordered and alpha is dropped.
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    rgb.push_back(image.pixels[i + 2]);
    rgb.push_back(image.pixels[i + 1]);
    rgb.push_back(image.pixels[i]);
  }
  const std::string path = (dir / "frame.jpg").string();
  EXPECT_NE(stbi_write_jpg(path.c_str(), image.width, image.height, 3, rgb.data(), quality), 0);
  // The pixels are in memory before dir goes out of scope and deletes the file.
  return LoadImageFile(path);
}

}  // namespace quillon::test
