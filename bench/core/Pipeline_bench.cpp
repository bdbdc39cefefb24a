// The image pipeline of one scan, next to a plain copy of the same 32-bit frame: the copy is
// the baseline that the greyscale and binarizer figures are read against.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/HybridBinarizer.h"
#include "core/RGBLuminanceSource.h"

namespace quillon {
namespace {

// A camera-like frame: blocks of print-like contrast under a lighting gradient, BGRA.
std::vector<uint8_t> MakeFrame(int width, int height) {
  std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 4);
  std::mt19937 random(42);
  std::vector<uint8_t> cells((width / 6 + 1) * (height / 6 + 1));
  for (auto& c : cells) c = random() % 3 == 0 ? 40 : 210;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int light = 60 * x / width + 40 * y / height;
      const int v = std::min(255, cells[(y / 6) * (width / 6 + 1) + x / 6] + light / 2);
      uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = static_cast<uint8_t>(v * 9 / 10);
      p[1] = static_cast<uint8_t>(v);
      p[2] = static_cast<uint8_t>(v * 95 / 100);
      p[3] = 255;
    }
  }
  return frame;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

void BM_CopyFrame(benchmark::State& state) {
  const int w = state.range(0), h = state.range(1);
  const std::vector<uint8_t> frame = MakeFrame(w, h);
  std::vector<uint8_t> copy(frame.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), frame.data(), frame.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyFrame)->Apply(Sizes);

void BM_Greyscale(benchmark::State& state) {
  const int w = state.range(0), h = state.range(1);
  const std::vector<uint8_t> frame = MakeFrame(w, h);
  const TBitmapView view{frame.data(), w, h, w * 4, TPixelLayout::BGRA};
  for (auto _ : state) {
    TRGBLuminanceSource source(view, w, h);
    benchmark::DoNotOptimize(source.Matrix()->data());
  }
}
BENCHMARK(BM_Greyscale)->Apply(Sizes);

void BM_GreyscaleAndBlackMatrix(benchmark::State& state) {
  const int w = state.range(0), h = state.range(1);
  const std::vector<uint8_t> frame = MakeFrame(w, h);
  const TBitmapView view{frame.data(), w, h, w * 4, TPixelLayout::BGRA};
  for (auto _ : state) {
    THybridBinarizer binarizer(std::make_shared<TRGBLuminanceSource>(view, w, h));
    auto matrix = binarizer.BlackMatrix();
    benchmark::DoNotOptimize(matrix.get());
  }
}
BENCHMARK(BM_GreyscaleAndBlackMatrix)->Apply(Sizes);

// Every row of the frame through the row binarizer, reusing one row as readers do.
void BM_GetBlackRowAllRows(benchmark::State& state) {
  const int w = state.range(0), h = state.range(1);
  const std::vector<uint8_t> frame = MakeFrame(w, h);
  const TBitmapView view{frame.data(), w, h, w * 4, TPixelLayout::BGRA};
  THybridBinarizer binarizer(std::make_shared<TRGBLuminanceSource>(view, w, h));
  TBitArray row(w);
  for (auto _ : state) {
    for (int y = 0; y < h; ++y) benchmark::DoNotOptimize(binarizer.GetBlackRow(y, row));
  }
}
BENCHMARK(BM_GetBlackRowAllRows)->Apply(Sizes);

}  // namespace
}  // namespace quillon
