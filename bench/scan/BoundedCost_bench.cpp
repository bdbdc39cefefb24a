// What a scan costs on hostile images: frames of up to 12 megapixels built to make the
// readers work hardest (noise, checkerboards, tiled finder patterns, dense lines, many
// symbols), each reported as a multiple of the scan of a normal 12-megapixel photo measured in
// the same run (counter x_photo), and the same kinds of frame at 1, 4, 16 and 64 megapixels
// (counter ms_per_mp, flat when the cost grows linearly).
//
// The photo is the file named by QUILLON_BENCH_PHOTO (a camera photo of one symbol), or else a
// synthetic camera-like frame holding one symbol.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quillon/ImageFile.h"
#include "scan/ScanManager.h"
#include "scan/Symbologies.h"

namespace quillon {
namespace {

// A greyscale frame, drawn into and then widened to the 32-bit bitmap a scan takes.
struct TFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> grey;
  std::vector<uint8_t> bgra;

  TFrame(int w, int h, uint8_t fill) : width(w), height(h), grey(static_cast<size_t>(w) * h, fill) {}
  uint8_t& at(int x, int y) { return grey[static_cast<size_t>(y) * width + x]; }
  void Fill(int x0, int y0, int w, int h, uint8_t value) {
    for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) at(x, y) = value;
  }
  TBitmapView view() {
    if (bgra.empty()) {
      bgra.resize(grey.size() * 4);
      for (size_t i = 0; i < grey.size(); ++i) {
        bgra[i * 4] = bgra[i * 4 + 1] = bgra[i * 4 + 2] = grey[i];
        bgra[i * 4 + 3] = 255;
      }
      std::vector<uint8_t>().swap(grey);
    }
    return TBitmapView{bgra.data(), width, height, width * 4, TPixelLayout::BGRA};
  }
};

// The module grid of a QR symbol from the qrencode program, without quiet zone.
std::vector<std::vector<bool>> QrModules(const std::string& text) {
  std::vector<std::vector<bool>> rows;
  const std::string command = "qrencode -t ASCII -m 0 -l M '" + text + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return rows;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::vector<bool> row;
    for (size_t i = 0; line[i] && line[i + 1] && line[i] != '\n'; i += 2) row.push_back(line[i] == '#');
    if (!row.empty()) rows.push_back(row);
  }
  pclose(pipe);
  return rows;
}

void DrawSymbol(TFrame& frame, const std::vector<std::vector<bool>>& modules, int x0, int y0,
                int moduleSize) {
  const int side = static_cast<int>(modules.size());
  frame.Fill(x0 - 4 * moduleSize, y0 - 4 * moduleSize, (side + 8) * moduleSize, (side + 8) * moduleSize, 235);
  for (int v = 0; v < side; ++v)
    for (int u = 0; u < side; ++u)
      if (modules[v][u]) frame.Fill(x0 + u * moduleSize, y0 + v * moduleSize, moduleSize, moduleSize, 25);
}

// A camera-like scene: print-like blocks under a lighting gradient, sensor noise.
TFrame Scene(int width, int height, unsigned seed) {
  TFrame frame(width, height, 0);
  std::mt19937 random(seed);
  const int cell = std::max(6, width / 300);
  const int cellsAcross = width / cell + 1;
  std::vector<uint8_t> cells(static_cast<size_t>(cellsAcross) * (height / cell + 1));
  for (auto& c : cells) c = random() % 5 == 0 ? 70 : 190;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int light = 50 * x / width + 30 * y / height;
      const int v = cells[(y / cell) * cellsAcross + x / cell] + light - 40 + static_cast<int>(random() % 9);
      frame.at(x, y) = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
  return frame;
}

TFrame CameraFrame(int width, int height) {
  TFrame frame = Scene(width, height, 1);
  const auto modules = QrModules("https://example.com/bounded-cost");
  const int moduleSize = std::max(2, width / 150);
  const int side = static_cast<int>(modules.size()) * moduleSize;
  DrawSymbol(frame, modules, (width - side) / 2, (height - side) / 2, moduleSize);
  return frame;
}

TFrame Noise(int width, int height) {
  TFrame frame(width, height, 0);
  std::mt19937 random(3);
  for (auto& v : frame.grey) v = static_cast<uint8_t>(random());
  return frame;
}

TFrame Checkerboard(int width, int height, int square) {
  TFrame frame(width, height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.at(x, y) = ((x / square + y / square) & 1) ? 255 : 0;
  return frame;
}

// Finder patterns (7 x 7 modules, 1:1:3:1:1 both ways) edge to edge with one light module
// between them: every row and column crosses finder-like runs.
TFrame FinderTiles(int width, int height, int moduleSize) {
  TFrame frame(width, height, 255);
  const int pitch = 8 * moduleSize;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int u = (x % pitch) / moduleSize, v = (y % pitch) / moduleSize;
      if (u == 7 || v == 7) continue;
      const int ring = std::max(std::abs(u - 3), std::abs(v - 3));
      frame.at(x, y) = ring == 2 ? 255 : 0;
    }
  return frame;
}

// Bars of random widths from 1 to maxWidth pixels across the whole frame, the same in every
// row: every row looks like a linear symbol.
TFrame DenseBars(int width, int height, int maxWidth) {
  TFrame frame(width, height, 255);
  std::mt19937 random(5);
  std::vector<uint8_t> row(width);
  bool dark = true;
  for (int x = 0; x < width;) {
    const int bar = 1 + static_cast<int>(random() % maxWidth);
    for (int k = 0; k < bar && x < width; ++k) row[x++] = dark ? 0 : 255;
    dark = !dark;
  }
  for (int y = 0; y < height; ++y) std::copy(row.begin(), row.end(), frame.grey.begin() + static_cast<ptrdiff_t>(y) * width);
  return frame;
}

// Thin diagonal lines, two pixels apart.
TFrame Diagonals(int width, int height) {
  TFrame frame(width, height, 255);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.at(x, y) = (x + y) % 4 < 2 ? 0 : 255;
  return frame;
}

// A scene with symbols in a grid of columns x rows, each of moduleSize pixels a module.
TFrame ManySymbols(int width, int height, int columns, int rows, int moduleSize) {
  TFrame frame = Scene(width, height, 2);
  std::vector<std::vector<std::vector<bool>>> symbols;
  for (int i = 0; i < 6; ++i) symbols.push_back(QrModules("symbol " + std::to_string(i) + " of many"));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const auto& modules = symbols[(r * columns + c) % symbols.size()];
      const int side = static_cast<int>(modules.size() + 8) * moduleSize;
      DrawSymbol(frame, modules, c * width / columns + (width / columns - side) / 2 + 4 * moduleSize,
                 r * height / rows + (height / rows - side) / 2 + 4 * moduleSize, moduleSize);
    }
  return frame;
}

double ScanMilliseconds(const TBitmapView& view, bool* found = nullptr) {
  TScanManager manager;
  const auto start = std::chrono::steady_clock::now();
  const auto result = manager.Scan(view);
  const auto stop = std::chrono::steady_clock::now();
  if (found) *found = result != nullptr;
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

// The photo scan every hostile frame is compared with: the best of five, measured once a run.
double PhotoMilliseconds() {
  static const double milliseconds = [] {
    std::unique_ptr<ImageFile> file;
    std::unique_ptr<TFrame> frame;
    TBitmapView view;
    if (const char* path = std::getenv("QUILLON_BENCH_PHOTO")) {
      file = std::make_unique<ImageFile>(ImageFile::Load(path, 200'000'000));
      view = TBitmapView{file->pixels(), file->width(), file->height(), file->width() * 4,
                         TPixelLayout::RGBA};
    } else {
      frame = std::make_unique<TFrame>(CameraFrame(4000, 3000));
      view = frame->view();
    }
    double best = 1e30;
    bool found = false;
    for (int i = 0; i < 5; ++i) best = std::min(best, ScanMilliseconds(view, &found));
    std::fprintf(stderr, "photo: %dx%d, %s, %.1f ms a scan\n", view.width, view.height,
                 found ? "symbol read" : "NO SYMBOL READ", best);
    return best;
  }();
  return milliseconds;
}

using TMaker = std::function<TFrame(int, int)>;

// What one symbology adds to the scan of a frame without any symbol: scans with every format
// that has a reader, and with all of them but this one, in turn, as the ratio of their means
// (counter on_off).
void SymbologyCost(benchmark::State& state, TBarcodeFormat format) {
  TFrame frame = Scene(4000, 3000, 7);
  const TBitmapView view = frame.view();
  TBarcodeFormatList on, off;
  for (const TSymbology& row : SymbologyTable()) {
    if (row.reader == nullptr) continue;
    on.push_back(row.format);
    if (row.format != format) off.push_back(row.format);
  }
  auto scan = [&](const TBarcodeFormatList& formats) {
    THintDictionary hints;
    hints.Add(TDecodeHintType::POSSIBLE_FORMATS, formats);
    TScanManager manager(TBarcodeFormat::AUTO, &hints);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(manager.Scan(view));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  // Which goes first alternates, so that neither pays the other's warm-up.
  double withIt = 0, without = 0;
  bool onFirst = true;
  for (auto _ : state) {
    const double a = onFirst ? scan(on) : 0, b = scan(off), c = onFirst ? 0 : scan(on);
    state.SetIterationTime((a + c) / 1000);
    withIt += a + c;
    without += b;
    onFirst = !onFirst;
  }
  state.counters["on_off"] = withIt / std::max(without, 1e-9);
}

void Report(benchmark::State& state, TFrame& frame) {
  const TBitmapView view = frame.view();
  double total = 0;
  int64_t scans = 0;
  bool found = false;
  for (auto _ : state) {
    const double ms = ScanMilliseconds(view, &found);
    state.SetIterationTime(ms / 1000);
    total += ms;
    ++scans;
  }
  const double mean = total / std::max<int64_t>(scans, 1);
  state.counters["x_photo"] = mean / PhotoMilliseconds();
  state.counters["ms_per_mp"] = mean / (static_cast<double>(view.width) * view.height / 1e6);
  state.counters["found"] = found;
}

void Hostile(benchmark::State& state, const TMaker& make) {
  TFrame frame = make(4000, 3000);
  Report(state, frame);
}

// Sides of a 4:3 frame of the given megapixels.
void Growth(benchmark::State& state, const TMaker& make) {
  const double megapixels = static_cast<double>(state.range(0));
  const int width = static_cast<int>(std::lround(std::sqrt(megapixels * 1e6 * 4 / 3)));
  TFrame frame = make(width, width * 3 / 4);
  Report(state, frame);
}

// One symbology's share of a scan of a frame without symbols: the scan with every format
// against the scan with every format but that one, alternated in one run (counter x_without).
void WithoutSymbology(benchmark::State& state, TBarcodeFormat format,
                      TBarcodeFormat also = TBarcodeFormat::NONE) {
  TFrame frame = Scene(4000, 3000, 4);
  const TBitmapView view = frame.view();
  THintDictionary without;
  TBarcodeFormatList others;
  for (const TSymbology& row : SymbologyTable())
    if (row.format != format && row.format != also && row.reader != nullptr) others.push_back(row.format);
  without.Add(TDecodeHintType::POSSIBLE_FORMATS, others);
  double with = 0, rest = 0;
  bool withFirst = true;
  for (auto _ : state) {
    // Each scan on a fresh manager, the two in turn first, so that neither warms the other.
    auto time = [&](const THintDictionary* hints) {
      TScanManager manager(TBarcodeFormat::AUTO, hints);
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(manager.Scan(view));
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    const double a = withFirst ? time(nullptr) : 0;
    rest += time(&without);
    const double b = withFirst ? a : time(nullptr);
    with += b;
    withFirst = !withFirst;
    state.SetIterationTime(b / 1000);
  }
  state.counters["x_without"] = with / std::max(rest, 1e-9);
}

void Registry() {
  benchmark::RegisterBenchmark("BM_NoSymbol12MP/PDF417",
                               [](benchmark::State& s) { WithoutSymbology(s, TBarcodeFormat::PDF417); })
      ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
  benchmark::RegisterBenchmark("BM_NoSymbol12MP/MicroPDF417", [](benchmark::State& s) {
    WithoutSymbology(s, TBarcodeFormat::MICRO_PDF417);
  })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
  benchmark::RegisterBenchmark("BM_NoSymbol12MP/PDF417+MicroPDF417", [](benchmark::State& s) {
    WithoutSymbology(s, TBarcodeFormat::PDF417, TBarcodeFormat::MICRO_PDF417);
  })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
  benchmark::RegisterBenchmark("BM_NoSymbol12MP/DataMatrix", [](benchmark::State& s) {
    WithoutSymbology(s, TBarcodeFormat::DATA_MATRIX);
  })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
  const std::pair<const char*, TMaker> hostile[] = {
      {"Noise", Noise},
      {"Checkerboard/1px", [](int w, int h) { return Checkerboard(w, h, 1); }},
      {"Checkerboard/3px", [](int w, int h) { return Checkerboard(w, h, 3); }},
      {"Checkerboard/8px", [](int w, int h) { return Checkerboard(w, h, 8); }},
      {"Checkerboard/40px", [](int w, int h) { return Checkerboard(w, h, 40); }},
      {"FinderTiles/2px", [](int w, int h) { return FinderTiles(w, h, 2); }},
      {"FinderTiles/5px", [](int w, int h) { return FinderTiles(w, h, 5); }},
      {"FinderTiles/16px", [](int w, int h) { return FinderTiles(w, h, 16); }},
      {"DenseBars/3px", [](int w, int h) { return DenseBars(w, h, 3); }},
      {"DenseBars/8px", [](int w, int h) { return DenseBars(w, h, 8); }},
      {"Diagonals", Diagonals},
      {"ManySymbols/12x9", [](int w, int h) { return ManySymbols(w, h, 12, 9, 5); }},
      {"ManySymbols/5x4", [](int w, int h) { return ManySymbols(w, h, 5, 4, 12); }},
  };
  for (const auto& [name, make] : hostile)
    benchmark::RegisterBenchmark((std::string("BM_Hostile12MP/") + name).c_str(),
                                 [make = make](benchmark::State& s) { Hostile(s, make); })
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
  const std::pair<const char*, TMaker> growing[] = {
      {"Camera", CameraFrame},
      {"Noise", Noise},
      {"FinderTiles/5px", [](int w, int h) { return FinderTiles(w, h, 5); }},
      {"ManySymbols", [](int w, int h) { return ManySymbols(w, h, 8, 6, std::max(2, w / 500)); }},
  };
  for (const auto& [name, make] : growing)
    benchmark::RegisterBenchmark((std::string("BM_Growth/") + name).c_str(),
                                 [make = make](benchmark::State& s) { Growth(s, make); })
        ->Arg(1)->Arg(4)->Arg(16)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
}

const int kRegistered = (Registry(), 0);

BENCHMARK_CAPTURE(SymbologyCost, Aztec, TBarcodeFormat::AZTEC)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(SymbologyCost, MaxiCode, TBarcodeFormat::MAXICODE)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace quillon
