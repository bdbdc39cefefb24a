// The frames the comparison benchmarks scan, and ZBar's scanner set up as they call it.
#pragma once

#include <zbar.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/QrRendering.h"
#include "support/TestImages.h"
#include "support/Zint.h"

namespace quillon {
namespace bench {

using test::TTestImage;

// What a camera sees around a symbol: a busy scene, slightly out of focus, with sensor noise.
inline TTestImage CameraScene(int width, int height) {
  TTestImage scene = test::ClutterBackground(width, height, 11);
  test::Blur(scene, 1);
  return scene;
}

inline TTestImage WithSensorNoise(TTestImage frame) {
  test::AddNoise(frame, 6, 5);
  return frame;
}

// The scene with one QR symbol of moduleSize pixels per module, turned a little, in the middle.
inline TTestImage QrFrame(int width, int height, double moduleSize) {
  const TBitMatrix grid = test::EncodeQr("https://example.com/quillon/compare", 3, 'M');
  int canvas = 0;
  test::TPlacement placement = test::RotatedPlacement(grid.width(), moduleSize, 8.0, &canvas);
  for (test::TPointF& corner : placement.corners) {
    corner.x += (width - canvas) / 2.0;
    corner.y += (height - canvas) / 2.0;
  }
  const TTestImage scene = CameraScene(width, height);
  return WithSensorNoise(test::RenderSymbol(grid, placement, width, height, &scene));
}

// The scene with one symbol from zint (its options and data as zint takes them) in the middle.
inline TTestImage ZintFrame(int width, int height, const std::string& options,
                            const std::string& data) {
  const test::TTempDir dir;
  const TTestImage symbol = test::RenderZint(dir, options, data);
  TTestImage frame = CameraScene(width, height);
  const int left = (width - symbol.width) / 2, top = (height - symbol.height) / 2;
  for (int y = 0; y < symbol.height; ++y)
    for (int x = 0; x < symbol.width; ++x) frame.setGrey(left + x, top + y, symbol.grey(x, y));
  return WithSensorNoise(std::move(frame));
}

// The scene with one EAN-13 symbol, two pixels per module.
inline TTestImage Ean13Frame(int width, int height) {
  return ZintFrame(width, height, "-b 13 --scale=1", "590123412345");
}

struct TZBarScanner {
  zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
  zbar::zbar_image_t* image = zbar::zbar_image_create();

  // Default settings with every symbology enabled, over the given greyscale pixels.
  TZBarScanner(const std::vector<uint8_t>& grey, int width, int height) {
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image, width, height);
    zbar::zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
  }
  ~TZBarScanner() {
    zbar::zbar_image_destroy(image);
    zbar::zbar_image_scanner_destroy(scanner);
  }
  TZBarScanner(const TZBarScanner&) = delete;
  TZBarScanner& operator=(const TZBarScanner&) = delete;

  int Scan() { return zbar::zbar_scan_image(scanner, image); }
};

}  // namespace bench
}  // namespace quillon
