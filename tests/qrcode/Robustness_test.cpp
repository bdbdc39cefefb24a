// Hostile black matrices through the QR reader: none may crash, hang or read out of bounds
// (the sanitizer build watches); each gives no result, a result, or one of the library's own
// errors.
#include <gtest/gtest.h>

#include <random>

#include "core/Binarizer.h"
#include "core/Exceptions.h"
#include "core/RGBLuminanceSource.h"
#include "qrcode/QRCodeReader.h"
#include "qrcode/detector/Detector.h"
#include "support/QrRendering.h"

namespace quillon {
namespace {

// Hands out a copy of a fixed matrix, whatever its source.
class TMatrixBinarizer : public TBinarizer {
 public:
  explicit TMatrixBinarizer(const TBitMatrix& matrix)
      : TBinarizer(std::make_shared<TRGBLuminanceSource>(TBitmapView{}, 1, 1)), matrix_(matrix) {}
  TBitArray* GetBlackRow(int, TBitArray&) override { return nullptr; }
  std::unique_ptr<TBitMatrix> BlackMatrix() override {
    return std::make_unique<TBitMatrix>(matrix_);
  }
  std::unique_ptr<TBinarizer> createBinarizer(
      std::shared_ptr<const TLuminanceSource>) const override {
    return std::make_unique<TMatrixBinarizer>(matrix_);
  }

 private:
  TBitMatrix matrix_;
};

// Runs the reader on matrix; any outcome but a crash or a foreign error is acceptable.
void Survive(const TBitMatrix& matrix, const std::string& name) {
  SCOPED_TRACE(name);
  TBinaryBitmap bitmap(std::make_shared<TMatrixBinarizer>(matrix));
  try {
    const auto result = TQRCodeReader().Decode(bitmap);
    if (result) {
      EXPECT_GE(result->ResultPoints().size(), 3u);
    }
  } catch (const TQuillonError&) {
  } catch (const std::exception& e) {
    ADD_FAILURE() << "foreign error: " << e.what();
  }
}

// A 7 x 7 finder pattern of `scale` pixels a module with its corner at (left, top), clipped
// to the matrix.
void DrawFinder(TBitMatrix& m, int left, int top, int scale) {
  for (int v = 0; v < 7 * scale; ++v)
    for (int u = 0; u < 7 * scale; ++u) {
      const int x = left + u, y = top + v;
      if (x < 0 || y < 0 || x >= m.width() || y >= m.height()) continue;
      const int mu = u / scale, mv = v / scale;
      const bool ring = mu == 0 || mv == 0 || mu == 6 || mv == 6;
      const bool core = mu >= 2 && mu <= 4 && mv >= 2 && mv <= 4;
      m.SetBit(x, y, ring || core);
    }
}

TEST(QRCodeRobustnessTest, PlainAndStripedMatrices) {
  for (auto [w, h] : {std::pair{1, 1}, {2, 7}, {7, 7}, {21, 21}, {300, 300}, {1, 4000},
                      {4000, 1}, {3000, 2000}}) {
    TBitMatrix white(w, h);
    Survive(white, "white " + std::to_string(w) + "x" + std::to_string(h));
    TBitMatrix black(w, h);
    black.setRegion(0, 0, w, h);
    Survive(black, "black " + std::to_string(w) + "x" + std::to_string(h));
  }
  for (int period = 1; period <= 6; ++period) {
    TBitMatrix rows(240, 240), columns(240, 240), checks(240, 240), diagonal(240, 240);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 240; ++x) {
        rows.SetBit(x, y, (y / period) % 2 == 0);
        columns.SetBit(x, y, (x / period) % 2 == 0);
        checks.SetBit(x, y, (x / period + y / period) % 2 == 0);
        diagonal.SetBit(x, y, ((x + y) / period) % 2 == 0);
      }
    const std::string p = std::to_string(period);
    Survive(rows, "rows " + p);
    Survive(columns, "columns " + p);
    Survive(checks, "checks " + p);
    Survive(diagonal, "diagonal " + p);
  }
}

TEST(QRCodeRobustnessTest, RepeatedFinderPatterns) {
  for (int scale = 1; scale <= 4; ++scale) {
    for (int gap : {0, 1, 3, 11}) {
      TBitMatrix m(400, 400);
      const int pitch = (7 + gap) * scale;
      for (int y = -pitch / 2; y < 400; y += pitch)
        for (int x = -pitch / 3; x < 400; x += pitch) DrawFinder(m, x, y, scale);
      Survive(m, "tiled scale " + std::to_string(scale) + " gap " + std::to_string(gap));
    }
  }
}

TEST(QRCodeRobustnessTest, ThreeFindersAnywhere) {
  std::mt19937 random(5);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int k = 0; k < 300; ++k) {
    const int w = uniform(20, 500), h = uniform(20, 500);
    TBitMatrix m(w, h);
    const int density = uniform(0, 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) m.SetBit(x, y, density > 0 && uniform(0, 9) < density);
    const int scale = uniform(1, 6);
    const int shape = k % 4;
    int points[3][2];
    for (auto& p : points) {
      p[0] = uniform(-4 * scale, w - 3 * scale);
      p[1] = uniform(-4 * scale, h - 3 * scale);
    }
    if (shape == 1) points[2][1] = points[1][1] = points[0][1];  // in one row
    if (shape == 2) points[1][0] = points[0][0] + 1;           // nearly on top of each other
    for (auto& p : points) DrawFinder(m, p[0], p[1], scale);
    Survive(m, "random finders " + std::to_string(k));
  }
}

TEST(QRCodeRobustnessTest, HugeImages) {
  // Three finders of one-pixel modules thousands of pixels apart: far more modules than any
  // version has.
  TBitMatrix spread(6000, 6000);
  DrawFinder(spread, 10, 10, 1);
  DrawFinder(spread, 5900, 10, 1);
  DrawFinder(spread, 10, 5900, 1);
  Survive(spread, "spread finders");
  // Large finders at the corners of a huge image with nothing between them.
  TBitMatrix corners(8000, 6000);
  DrawFinder(corners, 0, 0, 300);
  DrawFinder(corners, 8000 - 2100, 0, 300);
  DrawFinder(corners, 0, 6000 - 2100, 300);
  Survive(corners, "corner finders");
}

TEST(QRCodeRobustnessTest, DamagedAndCutSymbols) {
  std::mt19937 random(9);
  for (int version : {1, 2, 7, 15}) {
    const TBitMatrix grid = test::EncodeQr("damaged symbol", version, 'L');
    const test::TTestImage image = test::RenderUpright(grid, 3);
    const TBitMatrix clean = test::Threshold(image);
    // Flipped modules, from a few to most of them.
    for (int flips : {5, 40, 200, 2000}) {
      TBitMatrix m = clean;
      for (int k = 0; k < flips; ++k)
        m.flip(random() % m.width(), random() % m.height());
      Survive(m, "flips " + std::to_string(flips) + " v" + std::to_string(version));
    }
    // Only a part of the symbol inside the image, cut at every side.
    for (int cut = 3; cut < clean.width(); cut += clean.width() / 7) {
      const int rest = clean.width() - cut;
      TBitMatrix left(rest, clean.height()), top(clean.width(), rest);
      for (int y = 0; y < clean.height(); ++y)
        for (int x = 0; x < clean.width(); ++x) {
          if (x >= cut) left.SetBit(x - cut, y, clean.GetBit(x, y));
          if (y >= cut) top.SetBit(x, y - cut, clean.GetBit(x, y));
        }
      Survive(left, "cut left " + std::to_string(cut) + " v" + std::to_string(version));
      Survive(top, "cut top " + std::to_string(cut) + " v" + std::to_string(version));
    }
  }
}

TEST(QRCodeRobustnessTest, RandomNoise) {
  std::mt19937 random(13);
  for (int k = 0; k < 60; ++k) {
    const int w = 1 + random() % 700, h = 1 + random() % 700;
    const unsigned threshold = random();
    TBitMatrix m(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) m.SetBit(x, y, random() < threshold);
    Survive(m, "noise " + std::to_string(k));
  }
}

}  // namespace
}  // namespace quillon
