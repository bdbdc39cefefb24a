// The every-symbol scan of a 12-megapixel photo of a sheet holding 30 symbols (Data Matrix or
// QR), each turned a little, read fast (region by region) at 1, 2, 4, ... threads up to one
// per core, and (argument 0) the
// whole image scanned with ScanSpeed::Everything as a reference. Counters: ms (one scan), read
// (symbols found, the same at every thread count), cores. scripts/frame-budget.sh
// prints the speed-up over one thread beside the thread count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "quillon/ReadBarcodes.h"
#include "support/DataMatrixSymbols.h"
#include "support/QrRendering.h"

namespace quillon {
namespace {

using test::TTestImage;

constexpr int kWidth = 4000, kHeight = 3000, kColumns = 6, kRows = 5;

// Light paper with the symbols in a grid of cells, sensor noise over all of it.
TTestImage Sheet(bool dataMatrix) {
  TTestImage sheet = TTestImage::Grey(kWidth, kHeight, 228);
  for (int k = 0; k < kColumns * kRows; ++k) {
    const std::string text =
        "SHEET-" + std::to_string(1000 + k) + "-LOT-" + std::to_string(7 * k);
    const TBitMatrix grid =
        dataMatrix ? *test::ZintDataMatrix("", text) : test::EncodeQr(text, 3, 'M');
    test::GridShot shot;
    shot.module = dataMatrix ? 9 : 7;
    shot.degrees = -12 + 5 * (k % 6);
    shot.blur = 1;
    const TTestImage symbol = test::ShootGrid(grid, shot, k);
    const int cellWidth = kWidth / kColumns, cellHeight = kHeight / kRows;
    const int left = (k % kColumns) * cellWidth + (cellWidth - symbol.width) / 2;
    const int top = (k / kColumns) * cellHeight + (cellHeight - symbol.height) / 2;
    for (int y = 0; y < symbol.height; ++y)
      for (int x = 0; x < symbol.width; ++x)
        sheet.setGrey(left + x, top + y, std::min<int>(symbol.grey(x, y), 228));
  }
  test::AddNoise(sheet, 5, 3);
  return sheet;
}

// threads 0 here: the whole image at ScanSpeed::Everything on one thread, as a reference.
void Scaling(benchmark::State& state, bool dataMatrix) {
  static const TTestImage sheets[2] = {Sheet(false), Sheet(true)};
  const TTestImage& sheet = sheets[dataMatrix];
  const ImageView image(sheet.pixels.data(), sheet.width, sheet.height, ImageFormat::BGRA);
  const int threads = static_cast<int>(state.range(0));
  const ReaderOptions options =
      ReaderOptions()
          .setThreads(std::max(threads, 1))
          .setSpeed(threads == 0 ? ScanSpeed::Everything : ScanSpeed::Fast)
          .setAllSymbols(true);
  size_t read = 0;
  using TClock = std::chrono::steady_clock;
  TClock::duration total{};
  for (auto _ : state) {
    const auto start = TClock::now();
    read = ReadBarcodes(image, options).size();
    total += TClock::now() - start;
  }
  state.counters["ms"] = std::chrono::duration<double, std::milli>(total).count() /
                        static_cast<double>(state.iterations());
  state.counters["read"] = static_cast<double>(read);
  state.counters["cores"] = std::thread::hardware_concurrency();
}

void ThreadCounts(benchmark::internal::Benchmark* b) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  b->Arg(0);
  for (int n = 1; n < cores; n *= 2) b->Arg(n);
  b->Arg(cores);
}

BENCHMARK_CAPTURE(Scaling, qr, false)
    ->Apply(ThreadCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Scaling, datamatrix, true)
    ->Apply(ThreadCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace quillon
