// The QR reader that finds finder patterns as nested shapes, on symbols from qrencode drawn
// turned, slanted and curved, binarized independently of the library.
#include "qrcode/QRShapeReader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/BinaryBitmap.h"
#include "core/HybridBinarizer.h"
#include "core/RGBLuminanceSource.h"
#include "qrcode/QRCodeReader.h"
#include "qrcode/detector/FinderShapes.h"
#include "qrcode/detector/RunComponents.h"
#include "qrcode/detector/SymbolGrid.h"
#include "support/QRSymbols.h"
#include "support/QrRendering.h"

namespace quillon {
namespace {

using test::TPlacement;
using test::TPointF;
using test::TTestImage;

// The symbol on a cylinder seen side on: modules shrink toward the left and right edges as
// the surface turns away, by cos(arc / 2) at the edges.
TTestImage RenderCurved(const TBitMatrix& grid, double moduleSize, double arc) {
  const int n = grid.width();
  const double quiet = 4;
  const double span = (n + 2 * quiet) * moduleSize;  // the symbol's width laid flat
  const double radius = span / arc;
  const double projected = 2 * radius * std::sin(arc / 2);
  const int width = static_cast<int>(projected) + 20, height = static_cast<int>(span) + 20;
  TTestImage image = TTestImage::Grey(width, height, 235);
  const double cx = width / 2.0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double s = (x + 0.5 - cx) / radius;
      if (std::abs(s) >= std::sin(arc / 2)) continue;
      const double u = (radius * std::asin(s) + span / 2) / moduleSize - quiet;
      const double v = (y + 0.5 - 10) / moduleSize - quiet;
      const int mu = static_cast<int>(std::floor(u)), mv = static_cast<int>(std::floor(v));
      if (mu >= 0 && mv >= 0 && mu < n && mv < n && grid.GetBit(mu, mv)) image.setGrey(x, y, 20);
    }
  return image;
}

TTestImage RenderPlaced(const TBitMatrix& grid, const TPlacement& placement, int canvas) {
  return test::RenderSymbol(grid, placement, canvas, canvas);
}

// A keystone: the top side shortened to `top` of the bottom one.
TPlacement Keystone(int size, double moduleSize, double top, int* canvas) {
  const double extent = size * moduleSize, margin = 8 * moduleSize;
  *canvas = static_cast<int>(extent + 2 * margin);
  const double inset = extent * (1 - top) / 2;
  return TPlacement{{TPointF{margin + inset, margin}, TPointF{margin + extent - inset, margin},
                     TPointF{margin + extent, margin + extent * 0.8}, TPointF{margin, margin + extent * 0.8}}};
}

std::unique_ptr<TReadResult> ReadersPath(const TTestImage& image) {
  TBinaryBitmap bitmap(std::make_shared<THybridBinarizer>(
      std::make_shared<TRGBLuminanceSource>(image.view(), image.width, image.height)));
  return TQRCodeReader().Decode(bitmap);
}

TEST(QRShapeReaderTest, ReadsWhatTheRowSearchMisses) {
  struct Case {
    const char* name;
    int version;
    TTestImage image;
  };
  const std::string text = "https://example.com/shapes?id=12345";
  std::vector<Case> cases;
  {
    const TBitMatrix grid = test::EncodeQr(text, 3, 'M');
    int canvas = 0;
    TPlacement p = test::RotatedPlacement(grid.width(), 2.5, 45, &canvas);
    // Squeezed to two thirds across: modules of uneven width along every row.
    for (TPointF& corner : p.corners) corner.x = canvas / 2.0 + (corner.x - canvas / 2.0) * 2 / 3;
    cases.push_back({"45 degrees", 3, RenderPlaced(grid, p, canvas)});
  }
  {
    const TBitMatrix grid = test::EncodeQr(text, 4, 'M');
    int canvas = 0;
    const TPlacement p = Keystone(grid.width(), 3.0, 0.5, &canvas);
    cases.push_back({"perspective", 4, RenderPlaced(grid, p, canvas)});
  }
  {
    const TBitMatrix grid = test::EncodeQr(text, 8, 'L');
    cases.push_back({"curved", 8, RenderCurved(grid, 4.0, 2.2)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteImageFile(c.image, std::string("/tmp/qs/") + c.name + ".png");
    const auto readers = ReadersPath(c.image);
    std::printf("%s: readers %s\n", c.name, readers ? readers->Text().c_str() : "-");
    const auto results = ReadQRCodesByShape(test::Threshold(c.image), nullptr, true);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->Text(), text);
  }
}

}  // namespace
}  // namespace quillon
