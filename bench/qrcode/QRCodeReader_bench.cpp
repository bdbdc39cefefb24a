// A whole scan through the scan manager (linear and QR readers) of camera-sized frames, each
// next to the greyscale conversion of the same frame: the conversion is the baseline.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/RGBLuminanceSource.h"
#include "scan/ScanManager.h"
#include "scan/ScanPasses.h"

namespace quillon {
namespace {

// An owned BGRA image with packed rows of width * 4 bytes. pixels must already hold width * height
// * 4 bytes before setGrey or view is used. view() passes on pixels.data(), so the frame has to
// outlive a scan and must not be resized during it.
struct TFrame {
  int width;
  int height;
  std::vector<uint8_t> pixels;  // BGRA
  TBitmapView view() const { return {pixels.data(), width, height, width * 4, TPixelLayout::BGRA}; }
  // Neither the position nor the value is checked here: callers keep x and y inside the frame and
  // v within 0 to 255, since the cast keeps the low eight bits alone.
  void setGrey(int x, int y, int v) {
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = p[1] = p[2] = static_cast<uint8_t>(v);
    p[3] = 255;
  }
};

// A desk-like scene without a symbol: soft lighting, a few large objects and scattered
// small dark marks.
TFrame MakeScene(int width, int height) {
  TFrame frame{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.setGrey(x, y, 150 + 60 * x / width - 30 * y / height);
  // The fixed seed gives the same scene on every run, so timings stay comparable. Adding, removing
  // or reordering draws below changes the whole scene.
  std::mt19937 random(7);
  // The number of marks grows with the area: 640 x 480 gives 307200 / 4000 = 76. Every eighth one,
  // from k = 0, is large, up to 161 x 121 pixels there; the others measure 2 to 13 pixels a side.
  for (int k = 0; k < width * height / 4000; ++k) {
    const int w = 2 + random() % (k % 8 == 0 ? width / 4 : 12);
    const int h = 2 + random() % (k % 8 == 0 ? height / 4 : 12);
    const int x0 = random() % width, y0 = random() % height;
    const int grey = k % 8 == 0 ? 90 + random() % 120 : 20 + random() % 80;
    // A mark may start in the last column or row, so its far edges are clipped to the frame.
    for (int y = y0; y < std::min(height, y0 + h); ++y)
      for (int x = x0; x < std::min(width, x0 + w); ++x) frame.setGrey(x, y, grey);
  }
  return frame;
}

// The scene with a QR symbol from qrencode printed upright in its middle.
TFrame MakeSymbolFrame(int width, int height, int moduleSize) {
  TFrame frame = MakeScene(width, height);
  std::string ascii;
  // If qrencode can't be run, the pipe yields no text, rows stays empty and the bare scene is
  // returned; Scan then finds no symbol and reports an error instead of a time.
  if (FILE* pipe = popen("qrencode -t ASCII -m 4 -l M -o - 'https://example.com/quillon'", "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) ascii.append(buffer, n);
    pclose(pipe);
  }
  std::vector<std::string> rows;
  // When the last line has no newline, end is npos and substr takes the rest of the text. A final
  // newline adds no empty row, because start then equals the size and the loop ends.
  for (size_t start = 0; start < ascii.size();) {
    const size_t end = ascii.find('\n', start);
    rows.push_back(ascii.substr(start, end - start));
    start = end == std::string::npos ? ascii.size() : end + 1;
  }
  const int size = static_cast<int>(rows.size());
  // The row count serves as the width too, as the symbol is square, and it includes the light
  // margin. With 37 rows at 5 pixels in 640 x 480, left is (640 - 185) / 2 = 227 and top is 147.
  // moduleSize must be small enough for the symbol to fit, or both turn negative.
  const int left = (width - size * moduleSize) / 2, top = (height - size * moduleSize) / 2;
  // The ASCII output spends two characters on each module, so module u is read at column 2 * u;
  // the length test stops at the end of a short row.
  for (int v = 0; v < size; ++v)
    for (int u = 0; u < size && 2 * u < static_cast<int>(rows[v].size()); ++u)
      for (int y = 0; y < moduleSize; ++y)
        for (int x = 0; x < moduleSize; ++x)
          frame.setGrey(left + u * moduleSize + x, top + v * moduleSize + y,
                        rows[v][2 * u] == '#' ? 30 : 225);
  return frame;
}

void Greyscale(benchmark::State& state, const TFrame& frame) {
  std::vector<uint8_t> grey(static_cast<size_t>(frame.width) * frame.height);
  for (auto _ : state) {
    ConvertToGrey(frame.pixels.data(), TPixelLayout::BGRA, frame.width * frame.height,
                  grey.data());
    benchmark::DoNotOptimize(grey.data());
    benchmark::ClobberMemory();
  }
}

// One manager serves all iterations, which keeps its construction out of the timed loop. The
// outcome is checked on each pass, so a wrong reading ends the run rather than giving a misleading
// time.
void Scan(benchmark::State& state, const TFrame& frame, bool expectSymbol) {
  TScanManager manager;
  for (auto _ : state) {
    auto result = manager.Scan(frame.view());
    if ((result != nullptr) != expectSymbol) {
      state.SkipWithError(expectSymbol ? "symbol not read" : "symbol read where none is");
      break;
    }
    benchmark::DoNotOptimize(result.get());
  }
}

// Each frame is built on first use, before the timed loop starts, and then shared by the
// conversion and scan benchmarks, so both work on identical pixels.
const TFrame& NoSymbol640() {
  static const TFrame frame = MakeScene(640, 480);
  return frame;
}
const TFrame& Symbol640() {
  static const TFrame frame = MakeSymbolFrame(640, 480, 5);
  return frame;
}
const TFrame& Symbol1080() {
  static const TFrame frame = MakeSymbolFrame(1920, 1080, 12);
  return frame;
}

void BM_Greyscale_NoSymbol_640x480(benchmark::State& s) { Greyscale(s, NoSymbol640()); }
void BM_Scan_NoSymbol_640x480(benchmark::State& s) { Scan(s, NoSymbol640(), false); }
void BM_Greyscale_QR_640x480(benchmark::State& s) { Greyscale(s, Symbol640()); }
void BM_Scan_QR_640x480(benchmark::State& s) { Scan(s, Symbol640(), true); }
void BM_Greyscale_QR_1920x1080(benchmark::State& s) { Greyscale(s, Symbol1080()); }
void BM_Scan_QR_1920x1080(benchmark::State& s) { Scan(s, Symbol1080(), true); }

BENCHMARK(BM_Greyscale_NoSymbol_640x480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scan_NoSymbol_640x480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Greyscale_QR_640x480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scan_QR_640x480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Greyscale_QR_1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scan_QR_1920x1080)->Unit(benchmark::kMicrosecond);

// The frame without a symbol scanned with further passes left out, each
// iteration timing its greyscale conversion beside the scan: the counter grey_ratio is the
// scan's time over the conversion's, so "all" (the readers' path alone), "none" (every pass)
// and each pass alone (args "only:NAME") read against one baseline under the same load.
void NoSymbolWithPasses(benchmark::State& state, TScanPassSet skip) {
  const TFrame& frame = NoSymbol640();
  TScanManager manager(TBarcodeFormat::AUTO, nullptr, skip);
  std::vector<uint8_t> grey(static_cast<size_t>(frame.width) * frame.height);
  using TClock = std::chrono::steady_clock;
  TClock::duration scan{}, conversion{};
  for (auto _ : state) {
    const auto start = TClock::now();
    ConvertToGrey(frame.pixels.data(), TPixelLayout::BGRA, frame.width * frame.height,
                  grey.data());
    benchmark::DoNotOptimize(grey.data());
    const auto converted = TClock::now();
    auto result = manager.Scan(frame.view());
    benchmark::DoNotOptimize(result.get());
    // The framework's own time for an iteration covers conversion and scan together; these two
    // sums separate them.
    scan += TClock::now() - converted;
    conversion += converted - start;
  }
  state.counters["grey_ratio"] = std::chrono::duration<double>(scan).count() /
                                 std::chrono::duration<double>(conversion).count();
}

// "only:NAME" skips every pass but NAME.
TScanPassSet SkipList(const std::string& spec) {
  if (spec == "none") return {};
  // rfind with position 0 matches at the start alone, making this a prefix test. Other words, such
  // as "all" or "qr", are looked up as names of passes to skip.
  if (spec.rfind("only:", 0) != 0) return ScanPassesNamed(spec);
  // Starts empty and collects each pass whose name differs from the text after the five characters
  // of "only:". A name that matches no pass therefore skips them all.
  TScanPassSet skip;
  for (const TScanPass& pass : ScanPasses())
    if (pass.name != spec.substr(5)) skip.add(pass);
  return skip;
}

// The initializer runs during static initialization, so the benchmarks are registered before main
// begins. Each lambda holds its own skip set, worked out here once and not in the timed run.
const bool kNoSymbolPassBenchmarks = [] {
  std::vector<std::string> specs = {"all", "none", "qr", "linear"};
  for (const TScanPass& pass : ScanPasses()) specs.push_back("only:" + std::string(pass.name));
  for (const std::string& spec : specs)
    benchmark::RegisterBenchmark(("BM_Scan_NoSymbol_640x480_Skipping/" + spec).c_str(),
                                 [skip = SkipList(spec)](benchmark::State& state) {
                                   NoSymbolWithPasses(state, skip);
                                 })
        ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
}  // namespace quillon
