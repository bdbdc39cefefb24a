// The linear readers' pass over a 640 x 480 frame, next to the greyscale conversion of the
// same frame: the row pass over a frame without a symbol should cost no more than the
// conversion, and with the further linear passes no more than twice the conversion.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/BinaryBitmap.h"
#include "core/HybridBinarizer.h"
#include "core/RGBLuminanceSource.h"
#include "oned/BarRegions.h"
#include "oned/MultiFormatOneDReader.h"
#include "scan/ScanManager.h"

namespace quillon {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct TFrame {
  std::vector<uint8_t> pixels;  // BGRA
  bool valid = true;

  void set(int x, int y, int grey) {
    uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
    p[0] = p[1] = p[2] = static_cast<uint8_t>(std::clamp(grey, 0, 255));
    p[3] = 255;
  }
};

// A cluttered scene without a symbol: shaded blobs and a few edges over a gradient, with noise.
TFrame SceneFrame() {
  TFrame frame;
  frame.pixels.resize(static_cast<size_t>(kWidth) * kHeight * 4);
  std::mt19937 random(42);
  std::uniform_int_distribution<int> noise(-12, 12);
  std::uniform_int_distribution<int> px(0, kWidth - 1), py(0, kHeight - 1), size(10, 120),
      tone(20, 230);
  struct Blob { int x, y, r, tone; };
  std::vector<Blob> blobs;
  for (int i = 0; i < 25; ++i) blobs.push_back({px(random), py(random), size(random), tone(random)});
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int grey = 90 + x * 100 / kWidth + y * 40 / kHeight;
      for (const Blob& b : blobs)
        if ((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y) < b.r * b.r) grey = b.tone;
      frame.set(x, y, grey + noise(random));
    }
  return frame;
}

// The scene with an EAN-13 symbol drawn from zint's module dump, 3 pixels a module.
TFrame Ean13Frame() {
  TFrame frame = SceneFrame();
  std::string dump;
  if (FILE* pipe = popen("zint -b 13 -d 590123412345 --dump 2>/dev/null", "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) dump += buffer;
    pclose(pipe);
  }
  std::vector<bool> modules;
  for (char c : dump) {
    if (c == '\n') break;
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    const int nibble = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
    for (int bit = 3; bit >= 0; --bit) modules.push_back(((nibble >> bit) & 1) != 0);
  }
  if (modules.size() < 95) {
    frame.valid = false;
    return frame;
  }
  const int module = 3;
  const int left = (kWidth - static_cast<int>(modules.size()) * module) / 2;
  for (int y = 140; y < 340; ++y)
    for (int x = left - 12 * module; x < left + static_cast<int>(modules.size() + 12) * module; ++x) {
      const int m = (x - left) / module;
      const bool black = x >= left && m < static_cast<int>(modules.size()) && modules[m];
      frame.set(x, y, black ? 30 : 220);
    }
  return frame;
}

const TFrame& Frame(int kind) {
  static const TFrame scene = SceneFrame();
  static const TFrame ean13 = Ean13Frame();
  return kind == 0 ? scene : ean13;
}

void BM_ConvertToGrey(benchmark::State& state) {
  const TFrame& frame = Frame(static_cast<int>(state.range(0)));
  std::vector<uint8_t> grey(static_cast<size_t>(kWidth) * kHeight);
  for (auto _ : state) {
    ConvertToGrey(frame.pixels.data(), TPixelLayout::BGRA, kWidth * kHeight, grey.data());
    benchmark::DoNotOptimize(grey.data());
    benchmark::ClobberMemory();
  }
}

// The pass of the combined linear reader as a scan makes it: a fresh binarizer and binary
// bitmap over the frame's greyscale, then the row search of every linear reader.
void BM_LinearReadersPass(benchmark::State& state) {
  const TFrame& frame = Frame(static_cast<int>(state.range(0)));
  if (!frame.valid) {
    state.SkipWithError("zint is needed to draw the EAN-13 frame");
    return;
  }
  const TBitmapView view{frame.pixels.data(), kWidth, kHeight, kWidth * 4, TPixelLayout::BGRA};
  auto source = std::make_shared<TRGBLuminanceSource>(view, kWidth, kHeight);
  TMultiFormatOneDReader reader(nullptr);
  bool found = false;
  for (auto _ : state) {
    TBinaryBitmap image(std::make_shared<THybridBinarizer>(source));
    auto result = reader.Decode(image);
    found = result != nullptr;
    benchmark::DoNotOptimize(result);
  }
  if (found != (state.range(0) == 1)) state.SkipWithError("unexpected reading of the frame");
}

// A linear-only scan as the scan manager runs it over a greyscale frame: the readers' row
// path and, when it finds nothing, the further linear passes (left out with range(1) == 0),
// with TRY_HARDER when range(2) == 1 (the grid of lines among the passes).
void BM_LinearScan(benchmark::State& state) {
  const TFrame& frame = Frame(static_cast<int>(state.range(0)));
  if (!frame.valid) {
    state.SkipWithError("zint is needed to draw the EAN-13 frame");
    return;
  }
  const TBitmapView view{frame.pixels.data(), kWidth, kHeight, kWidth * 4, TPixelLayout::BGRA};
  auto source = std::make_shared<TRGBLuminanceSource>(view, kWidth, kHeight);
  THintDictionary hints;
  hints.Add(TDecodeHintType::POSSIBLE_FORMATS, TBarcodeFormatList{TBarcodeFormat::ALL_1D});
  if (state.range(2) == 1) hints.Add(TDecodeHintType::TRY_HARDER);
  TScanManager manager(TBarcodeFormat::AUTO, &hints,
                       state.range(1) == 0 ? ScanPassesNamed("linear") : TScanPassSet());
  bool found = false;
  for (auto _ : state) {
    auto result = manager.Scan(source);
    found = result != nullptr;
    benchmark::DoNotOptimize(result);
  }
  if (found != (state.range(0) == 1)) state.SkipWithError("unexpected reading of the frame");
}

// The search for patches of bars alone, the part of the further passes every frame pays.
void BM_FindBarRegions(benchmark::State& state) {
  const TFrame& frame = Frame(0);
  const TBitmapView view{frame.pixels.data(), kWidth, kHeight, kWidth * 4, TPixelLayout::BGRA};
  TRGBLuminanceSource source(view, kWidth, kHeight);
  const auto matrix = source.Matrix();
  const TGreyView grey{matrix->data(), kWidth, kHeight};
  for (auto _ : state) benchmark::DoNotOptimize(FindBarRegions(grey));
}

// range(0): 0 the frame without a symbol, 1 the frame with an EAN-13.
BENCHMARK(BM_ConvertToGrey)->Arg(0)->Arg(1);
BENCHMARK(BM_LinearReadersPass)->Arg(0)->Arg(1);
// range(1): 1 with the further linear passes, 0 without; range(2): 1 with TRY_HARDER.
BENCHMARK(BM_LinearScan)
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({1, 1, 0});
BENCHMARK(BM_FindBarRegions);

}  // namespace
}  // namespace quillon
