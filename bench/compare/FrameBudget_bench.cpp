// What a live frame costs with every symbology on, against two baselines measured in the same
// iteration: ZBar's image scanner on the same frame (greyscale, as its callers hand it over)
// and the least any scan must do, greyscale conversion plus one binarization of the 32-bit
// frame. Counters: quillon_ms, zbar_ms and base_ms (one scan each), x_zbar (Quillon over
// ZBar), x_base (Quillon over the baseline), *_read (symbols found).
//
// BM_FrameBudget_Only/NAME scans the textured no-symbol frame with only that symbology asked
// for: its x_base is that reader's own share of the cost. BM_FrameBudget_Speed/SPEED/FRAME
// scans the 640x480 frames at the fast and everything speeds (the default is balanced). Every symbology is listed, also
// those the symbology table names no reader for, since further passes may still look for them. scripts/frame-budget.sh prints
// the table of ratios from one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CompareFrames.h"
#include "core/HybridBinarizer.h"
#include "core/RGBLuminanceSource.h"
#include "quillon/ReadBarcodes.h"

namespace quillon {
namespace {

using test::TTestImage;

// A plain surface filling the view, as a camera sees it: one grey and sensor noise.
TTestImage Flat(int width, int height) {
  return bench::WithSensorNoise(TTestImage::Grey(width, height, 170));
}

TTestImage Noise(int width, int height) {
  TTestImage frame = TTestImage::Grey(width, height, 0);
  std::mt19937 random(3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.setGrey(x, y, static_cast<uint8_t>(random()));
  return frame;
}

TTestImage Textured(int width, int height) {
  return bench::WithSensorNoise(bench::CameraScene(width, height));
}

// A desk seen from above: wood grain under uneven light, a printed page of text lines, a
// keyboard's grid of keys and a mug, out of focus a little, with sensor noise.
TTestImage Desk(int width, int height) {
  TTestImage desk = TTestImage::Grey(width, height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double grain = std::sin((y + 9.0 * std::sin(x / 85.0)) / 3.2);
      const double light = 40.0 * x / width - 30.0 * y / height;
      desk.setGrey(x, y, static_cast<uint8_t>(std::lround(110 + 18 * grain + light)));
    }
  std::mt19937 random(17);
  const int pageLeft = width / 12, pageTop = height / 8, pageWidth = width * 2 / 5,
            pageHeight = height * 3 / 4;
  for (int y = pageTop; y < pageTop + pageHeight; ++y)
    for (int x = pageLeft; x < pageLeft + pageWidth; ++x) desk.setGrey(x, y, 225);
  for (int line = pageTop + 20; line + 3 < pageTop + pageHeight - 20; line += 13)
    for (int x = pageLeft + 18; x < pageLeft + pageWidth - 18;) {
      const int word = 8 + static_cast<int>(random() % 34);
      for (int u = x; u < std::min(x + word, pageLeft + pageWidth - 18); ++u)
        for (int v = line; v < line + 3; ++v) desk.setGrey(u, v, 60);
      x += word + 5;
    }
  const int keyboardLeft = width / 2 + 10, keyboardTop = height / 2, key = width / 24;
  for (int y = keyboardTop; y < keyboardTop + 5 * key; ++y)
    for (int x = keyboardLeft; x < keyboardLeft + 12 * key && x < width; ++x) {
      const bool gap = (x - keyboardLeft) % key < 3 || (y - keyboardTop) % key < 3;
      desk.setGrey(x, y, gap ? 25 : 55);
    }
  const int mugX = width * 3 / 4, mugY = height / 4, mugRadius = height / 8;
  for (int y = mugY - mugRadius; y <= mugY + mugRadius; ++y)
    for (int x = mugX - mugRadius; x <= mugX + mugRadius; ++x) {
      const double r = std::hypot(x - mugX, y - mugY);
      if (r <= mugRadius) desk.setGrey(x, y, r > mugRadius - 6 ? 240 : 90);
    }
  test::Blur(desk, 1);
  return bench::WithSensorNoise(std::move(desk));
}

// withPeer: whether ZBar scans the frame too (the per-symbology runs leave it out).
void Budget(benchmark::State& state, const TTestImage& frame, const ReaderOptions& options,
            int expected, bool withPeer) {
  std::vector<uint8_t> grey(static_cast<size_t>(frame.width) * frame.height);
  ConvertToGrey(frame.pixels.data(), TPixelLayout::BGRA, frame.width * frame.height,
                grey.data());
  const ImageView image(frame.pixels.data(), frame.width, frame.height, ImageFormat::BGRA);
  const TBitmapView view = frame.view();
  bench::TZBarScanner zbar(grey, frame.width, frame.height);
  int quillonRead = 0;
  try {
    quillonRead = ReadBarcode(image, options).has_value();
  } catch (const Error& error) {
    state.SkipWithError(error.what());
    return;
  }
  const int zbarRead = withPeer ? zbar.Scan() : 0;
  if (quillonRead != expected || (withPeer && zbarRead != expected)) {
    state.SkipWithError(("Quillon read " + std::to_string(quillonRead) + ", ZBar " +
                         std::to_string(zbarRead) + " symbols; expected " +
                         std::to_string(expected)).c_str());
    return;
  }
  using TClock = std::chrono::steady_clock;
  TClock::duration quillon{}, peer{}, base{};
  for (auto _ : state) {
    const auto start = TClock::now();
    THybridBinarizer binarizer(
        std::make_shared<TRGBLuminanceSource>(view, frame.width, frame.height));
    benchmark::DoNotOptimize(binarizer.BlackMatrix().get());
    const auto binarized = TClock::now();
    benchmark::DoNotOptimize(ReadBarcode(image, options));
    const auto scanned = TClock::now();
    if (withPeer) benchmark::DoNotOptimize(zbar.Scan());
    peer += TClock::now() - scanned;
    quillon += scanned - binarized;
    base += binarized - start;
  }
  const auto ms = [&](TClock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["quillon_ms"] = ms(quillon);
  state.counters["base_ms"] = ms(base);
  state.counters["x_base"] = ms(quillon) / ms(base);
  state.counters["quillon_read"] = quillonRead;
  if (withPeer) {
    state.counters["zbar_ms"] = ms(peer);
    state.counters["x_zbar"] = ms(quillon) / ms(peer);
    state.counters["zbar_read"] = zbarRead;
  }
}

// Each frame is made on its benchmark's first run, so that a filtered run makes only its own.
void Register(const std::string& name, TTestImage (*make)(int, int), int width, int height,
              int expected) {
  auto frame = std::make_shared<TTestImage>();
  const std::string size = "_" + std::to_string(width) + "x" + std::to_string(height);
  benchmark::RegisterBenchmark(("BM_FrameBudget/" + name + size).c_str(),
                               [=](benchmark::State& state) {
                                 if (frame->width == 0) *frame = make(width, height);
                                 Budget(state, *frame, ReaderOptions(), expected, true);
                               })
      ->Unit(benchmark::kMillisecond);
  if (width != 640) return;
  for (const ScanSpeed speed : {ScanSpeed::Fast, ScanSpeed::Everything})
    benchmark::RegisterBenchmark(
        ("BM_FrameBudget_Speed/" + std::string(ToString(speed)) + "/" + name + size).c_str(),
        [=](benchmark::State& state) {
          if (frame->width == 0) *frame = make(width, height);
          Budget(state, *frame, ReaderOptions().setSpeed(speed), expected, true);
        })
        ->Unit(benchmark::kMillisecond);
}

TTestImage Qr(int width, int height) { return bench::QrFrame(width, height, 4); }
// DataBar kinds ZBar reads too, two pixels a module.
TTestImage DataBar(int width, int height) {
  return bench::ZintFrame(width, height, "-b DBAR_OMN --scale=1", "0952123454321");
}
TTestImage DataBarStacked(int width, int height) {
  return bench::ZintFrame(width, height, "-b DBAR_OMNSTK --scale=1", "0952123454321");
}
TTestImage DataBarExpanded(int width, int height) {
  return bench::ZintFrame(width, height, "-b DBAR_EXP --scale=1", "[01]09521234543213[3103]000123");
}

[[maybe_unused]] const bool kFramesRegistered = [] {
  Register("flat", Flat, 640, 480, 0);
  Register("textured", Textured, 640, 480, 0);
  Register("noise", Noise, 640, 480, 0);
  Register("desk", Desk, 640, 480, 0);
  Register("textured", Textured, 1920, 1080, 0);
  Register("desk", Desk, 1920, 1080, 0);
  Register("qr", Qr, 640, 480, 1);
  Register("ean13", bench::Ean13Frame, 640, 480, 1);
  Register("databar", DataBar, 640, 480, 1);
  Register("databar_stacked_omni", DataBarStacked, 640, 480, 1);
  Register("databar_expanded", DataBarExpanded, 640, 480, 1);
  return true;
}();

[[maybe_unused]] const bool kPerSymbologyRegistered = [] {
  for (const SymbologyInfo& symbology : Symbologies()) {
    const BarcodeFormat format = symbology.format;
    benchmark::RegisterBenchmark(
        ("BM_FrameBudget_Only/" + std::string(symbology.name)).c_str(),
        [format](benchmark::State& state) {
          static const TTestImage frame = Textured(640, 480);
          Budget(state, frame, ReaderOptions().setFormats(format), 0, false);
        })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace quillon
