// The public API's cost over the scan it wraps: ReadBarcode builds its own manager and hints
// per call and converts the caller's pixels itself. Each iteration times a reused manager's
// Scan of the same 32-bit frame (the baseline) and then ReadBarcode; the counter "ratio" is
// the API's time over the baseline's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "quillon/ImageFile.h"
#include "quillon/ReadBarcodes.h"
#include "scan/ScanManager.h"

namespace quillon {
namespace {

using TClock = std::chrono::steady_clock;

// A 640 x 480 BGRA frame of grey texture; with a symbol, the QR sample pasted in the middle.
std::vector<uint8_t> MakeFrame(bool withSymbol) {
  constexpr int kWidth = 640, kHeight = 480;
  std::vector<uint8_t> frame(kWidth * kHeight * 4);
  std::mt19937 random(7);
  for (size_t i = 0; i < frame.size(); i += 4)
    frame[i] = frame[i + 1] = frame[i + 2] = static_cast<uint8_t>(150 + random() % 60),
    frame[i + 3] = 255;
  if (withSymbol) {
    const ImageFile sample = ImageFile::Load(QUILLON_SOURCE_DIR "/samples/qr-hello.png", 1 << 24);
    const int left = (kWidth - sample.width()) / 2, top = (kHeight - sample.height()) / 2;
    for (int y = 0; y < sample.height() && top + y < kHeight; ++y)
      for (int x = 0; x < sample.width() && left + x < kWidth; ++x) {
        const uint8_t* rgba = sample.pixels() + (y * sample.width() + x) * 4;
        uint8_t* bgra = &frame[((top + y) * kWidth + left + x) * 4];
        bgra[0] = rgba[2], bgra[1] = rgba[1], bgra[2] = rgba[0];
      }
  }
  return frame;
}

void BM_ReadBarcodeOverScan(benchmark::State& state) {
  const bool withSymbol = state.range(0) != 0;
  const std::vector<uint8_t> frame = MakeFrame(withSymbol);
  const TBitmapView bitmap{frame.data(), 640, 480, 640 * 4, TPixelLayout::BGRA};
  const ImageView view(frame.data(), 640, 480, ImageFormat::BGRA);
  TScanManager manager;
  double baseline = 0, api = 0;
  for (auto _ : state) {
    const auto t0 = TClock::now();
    auto result = manager.Scan(bitmap);
    const auto t1 = TClock::now();
    auto barcode = ReadBarcode(view);
    const auto t2 = TClock::now();
    if ((result != nullptr) != barcode.has_value()) state.SkipWithError("different results");
    baseline += std::chrono::duration<double>(t1 - t0).count();
    api += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["ratio"] = api / baseline;
}
BENCHMARK(BM_ReadBarcodeOverScan)
    ->ArgName("symbol")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillon
