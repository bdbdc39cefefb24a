// Images tiled edge to edge with finder patterns through the scan manager: every pattern is a
// candidate, and none may be taken for a symbol. What such images cost, and that the cost grows
// linearly with their size, is measured in bench/scan/BoundedCost_bench.cpp; the suite's
// timeout catches a search that stops finishing.
#include <gtest/gtest.h>

#include <string>

#include "scan/ScanManager.h"
#include "support/TestImages.h"

namespace quillon {
namespace {

using test::TTestImage;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A width x height image tiled with 7 x 7 finder patterns of one pixel a module, one white
// module between neighbours.
TTestImage TiledFinders(int width, int height) {
  TTestImage image = TTestImage::Grey(width, height, 255);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int u = x % 8, v = y % 8;
      if (u == 7 || v == 7) continue;
      const bool ring = u == 0 || v == 0 || u == 6 || v == 6;
      const bool core = u >= 2 && u <= 4 && v >= 2 && v <= 4;
      if (!ring && !core) continue;
      uint8_t* p = &image.pixels[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = p[1] = p[2] = 0;
    }
  return image;
}

TEST(QRFinderTilingTest, TiledFindersGiveNoSymbol) {
  // Sanitizers slow everything several times over; the images shrink to keep the suite short.
  const int scale = kSanitized ? 2 : 1;
  const struct {
    int width, height;
  } cases[] = {{2048 / scale, 2048 / scale}, {1000000 / scale, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const TTestImage image = TiledFinders(c.width, c.height);
    TScanManager manager(TBarcodeFormat::QR_CODE);
    EXPECT_EQ(manager.Scan(image.view()), nullptr);
  }
}

}  // namespace
}  // namespace quillon
