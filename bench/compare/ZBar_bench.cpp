// Quillon's full scan next to ZBar's image scanner on the same frames, alternating within each
// iteration so that both see the same machine load. Quillon gets the 32-bit frame (its
// greyscale conversion is part of its time); ZBar gets the frame already in greyscale (Y800),
// as a caller of ZBar would hand it over. The counter `ratio` is Quillon's time over ZBar's;
// `quillon_ms` and `zbar_ms` are the times of one scan, `*_read` the symbols each found.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CompareFrames.h"
#include "core/RGBLuminanceSource.h"
#include "scan/ScanManager.h"
#include "support/TestImages.h"

namespace quillon {
namespace {

using bench::CameraScene;
using bench::Ean13Frame;
using bench::QrFrame;
using bench::TZBarScanner;
using bench::WithSensorNoise;
using test::TTestImage;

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
