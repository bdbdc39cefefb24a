// Quillon's full scan next to ZBar's image scanner on the same frames, alternating within each
// iteration so that both see the same machine load. Quillon gets the 32-bit frame (its
// greyscale conversion is part of its time); ZBar gets the frame already in greyscale (Y800),
// as a caller of ZBar would hand it over. The counter `ratio` is Quillon's time over ZBar's;
// `quillon_ms` and `zbar_ms` are the times of one scan, `*_read` the symbols each found.
#include <benchmark/benchmark.h>
#include <zbar.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/RGBLuminanceSource.h"
#include "scan/ScanManager.h"
#include "support/QrRendering.h"
#include "support/TestImages.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::TTestImage;

// What a camera sees around a symbol: a busy scene, slightly out of focus, with sensor noise.
TTestImage CameraScene(int width, int height) {
  TTestImage scene = test::ClutterBackground(width, height, 11);
  test::Blur(scene, 1);
  return scene;
}

TTestImage WithSensorNoise(TTestImage frame) {
  test::AddNoise(frame, 6, 5);
  return frame;
}

// The scene with one QR symbol of moduleSize pixels per module, turned a little, in the middle.
TTestImage QrFrame(int width, int height, double moduleSize) {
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

// The scene with one EAN-13 symbol from zint, two pixels per module, in the middle.
TTestImage Ean13Frame(int width, int height) {
  const test::TTempDir dir;
  const TTestImage symbol = test::RenderZint(dir, "-b 13 --scale=1", "590123412345");
  TTestImage frame = CameraScene(width, height);
  const int left = (width - symbol.width) / 2, top = (height - symbol.height) / 2;
  for (int y = 0; y < symbol.height; ++y)
    for (int x = 0; x < symbol.width; ++x) frame.setGrey(left + x, top + y, symbol.grey(x, y));
  return WithSensorNoise(std::move(frame));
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

// expected: the symbols both readers must find for the comparison to mean anything, or -1
// when whatever they find is reported as it is (a real photo).
void Compare(benchmark::State& state, const TTestImage& frame, int expected) {
  if (frame.width == 0) {
    state.SkipWithError("no frame");
    return;
  }
  std::vector<uint8_t> grey(static_cast<size_t>(frame.width) * frame.height);
  ConvertToGrey(frame.pixels.data(), TPixelLayout::BGRA, frame.width * frame.height,
                grey.data());
  TScanManager manager;
  TZBarScanner zbar(grey, frame.width, frame.height);
  const int quillonRead = manager.Scan(frame.view()) != nullptr;
  const int zbarRead = zbar.Scan();
  if (expected >= 0 && (quillonRead != expected || zbarRead != expected)) {
    state.SkipWithError(("Quillon read " + std::to_string(quillonRead) + ", ZBar " +
                         std::to_string(zbarRead) + " symbols; expected " +
                         std::to_string(expected)).c_str());
    return;
  }
  using TClock = std::chrono::steady_clock;
  TClock::duration quillon{}, peer{};
  for (auto _ : state) {
    const auto start = TClock::now();
    auto result = manager.Scan(frame.view());
    benchmark::DoNotOptimize(result.get());
    const auto middle = TClock::now();
    benchmark::DoNotOptimize(zbar.Scan());
    peer += TClock::now() - middle;
    quillon += middle - start;
  }
  const double iterations = static_cast<double>(state.iterations());
  const double quillonMs = std::chrono::duration<double, std::milli>(quillon).count();
  const double peerMs = std::chrono::duration<double, std::milli>(peer).count();
  state.counters["quillon_ms"] = quillonMs / iterations;
  state.counters["zbar_ms"] = peerMs / iterations;
  state.counters["ratio"] = quillonMs / peerMs;
  state.counters["quillon_read"] = quillonRead;
  state.counters["zbar_read"] = zbarRead;
}

void BM_Compare_NoSymbol_640x480(benchmark::State& state) {
  static const TTestImage frame = WithSensorNoise(CameraScene(640, 480));
  Compare(state, frame, 0);
}
void BM_Compare_QR_640x480(benchmark::State& state) {
  static const TTestImage frame = QrFrame(640, 480, 4);
  Compare(state, frame, 1);
}
void BM_Compare_EAN13_640x480(benchmark::State& state) {
  static const TTestImage frame = Ean13Frame(640, 480);
  Compare(state, frame, 1);
}
void BM_Compare_QR_1920x1080(benchmark::State& state) {
  static const TTestImage frame = QrFrame(1920, 1080, 8);
  Compare(state, frame, 1);
}

BENCHMARK(BM_Compare_NoSymbol_640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare_QR_640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare_EAN13_640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare_QR_1920x1080)->Unit(benchmark::kMillisecond);

// A real photo named by QUILLON_BENCH_PHOTO; not registered when the variable is unset.
[[maybe_unused]] const bool kPhotoRegistered = [] {
  const char* path = std::getenv("QUILLON_BENCH_PHOTO");
  if (path == nullptr || *path == '\0') return false;
  benchmark::RegisterBenchmark("BM_Compare_Photo", [photo = std::string(path)](
                                                       benchmark::State& state) {
    static const TTestImage frame = test::LoadImageFile(photo);
    Compare(state, frame, -1);
  })->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace quillon
