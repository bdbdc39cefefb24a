// What reading DataBar adds to a linear scan of a frame with no symbol: every linear format
// with and without the three DataBar formats, timed in turn on the same frames in one run;
// the counter on_over_off is their ratio. Frames: a camera-like scene of print blocks under
// uneven light with sensor noise, the same with bar-like stripes (which the linear passes
// follow), and random bars in every row (the worst case for row readers).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "scan/ScanManager.h"
#include "scan/Symbologies.h"

namespace quillon {
namespace {

struct TGreyFrame {
  int width;
  int height;
  std::vector<uint8_t> bgra;
  TBitmapView view() const {
    return TBitmapView{bgra.data(), width, height, width * 4, TPixelLayout::BGRA};
  }
};

TGreyFrame Frame(int width, int height, int kind) {
  std::mt19937 random(7 + kind);
  std::vector<uint8_t> grey(static_cast<size_t>(width) * height);
  const int cell = 8;
  std::vector<uint8_t> cells(static_cast<size_t>(width / cell + 1) * (height / cell + 1));
  for (auto& c : cells) c = random() % 5 == 0 ? 70 : 190;
  std::vector<int> bars(width);
  for (int x = 0; x < width;) {
    const int w = 1 + static_cast<int>(random() % 6);
    for (int k = x; k < std::min(width, x + w); ++k) bars[k] = (x / 7) % 2;
    x += w;
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int v = cells[(y / cell) * (width / cell + 1) + x / cell] + 40 * x / width - 20 +
              static_cast<int>(random() % 9);
      // Stripes in a band of the frame: bar-like texture that is no symbol.
      if (kind == 1 && y > height / 3 && y < height / 2 && x > width / 4 && x < 3 * width / 4)
        v = bars[x] ? 40 : 210;
      if (kind == 2) v = bars[x] ? 30 : 220;
      grey[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
  TGreyFrame frame{width, height, std::vector<uint8_t>(grey.size() * 4, 255)};
  for (size_t i = 0; i < grey.size(); ++i)
    frame.bgra[i * 4] = frame.bgra[i * 4 + 1] = frame.bgra[i * 4 + 2] = grey[i];
  return frame;
}

THintDictionary LinearHints(bool databar) {
  TBarcodeFormatList formats;
  for (const TSymbology& row : SymbologyTable()) {
    const bool isDataBar = row.format == TBarcodeFormat::DATABAR ||
                           row.format == TBarcodeFormat::DATABAR_EXPANDED ||
                           row.format == TBarcodeFormat::DATABAR_LIMITED;
    if (row.linear && row.reader != nullptr && (databar || !isDataBar)) formats.push_back(row.format);
  }
  THintDictionary hints;
  hints.Add(TDecodeHintType::POSSIBLE_FORMATS, formats);
  return hints;
}

void BM_LinearNoSymbolDataBarOnOff(benchmark::State& state) {
  const TGreyFrame frame = Frame(1280, 720, static_cast<int>(state.range(0)));
  const THintDictionary on = LinearHints(true), off = LinearHints(false);
  TScanManager withDataBar(TBarcodeFormat::AUTO, &on), without(TBarcodeFormat::AUTO, &off);
  double onSeconds = 0, offSeconds = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      TScanManager& manager = turn == 0 ? withDataBar : without;
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(manager.ScanAll(frame.view()));
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      (turn == 0 ? onSeconds : offSeconds) += seconds;
    }
  }
  state.counters["on_ms"] = 1000 * onSeconds / state.iterations();
  state.counters["off_ms"] = 1000 * offSeconds / state.iterations();
  state.counters["on_over_off"] = onSeconds / offSeconds;
}
// 0: camera-like scene, 1: with stripes, 2: bars in every row.
BENCHMARK(BM_LinearNoSymbolDataBarOnOff)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon
