#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "qrcode/decoder/QRDecoder.h"
#include "qrcode/decoder/Version.h"

namespace quillon {
namespace {

// A version-`version` level-M symbol from zint's hexadecimal module dump, or an empty 1 x 1
// matrix when zint is missing.
TBitMatrix ZintSymbol(int version) {
  std::string text = "Benchmark 0123456789 ";
  while (text.size() < static_cast<size_t>(version * version)) text += text;
  text.resize(version * version);
  const std::string command = "zint -b 58 --secure=2 --dump --vers=" + std::to_string(version) +
                              " -d '" + text + "' 2>/dev/null";
  std::string dump;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) dump.append(buffer, n);
    pclose(pipe);
  }
  const int dimension = 17 + 4 * version;
  std::istringstream lines(dump);
  std::string line;
  TBitMatrix grid(dimension);
  for (int y = 0; y < dimension && std::getline(lines, line); ++y) {
    std::istringstream bytes(line);
    std::string hex;
    int x = 0;
    // Groups of two hexadecimal digits; the last group of a row may be a single digit.
    while (bytes >> hex)
      for (int bit = 4 * static_cast<int>(hex.size()) - 1; bit >= 0; --bit, ++x)
        if (x < dimension) grid.SetBit(x, y, (std::stoi(hex, nullptr, 16) >> bit) & 1);
  }
  return grid;
}

// The symbol with data modules flipped at random, as many as still decode up to about half
// the blocks' correction capacity in all.
TBitMatrix WithErrors(const TBitMatrix& clean, int version) {
  const TVersion& v = *TVersion::getVersionForNumber(version);
  const TVersion::TECBlocks& blocks = v.getECBlocksForLevel(TErrorCorrectionLevel::M());
  const int target = blocks.NumBlocks() * blocks.ecCodewordsPerBlock() / 4;
  const TBitMatrix function = v.buildFunctionPattern();
  std::mt19937 random(5);
  std::uniform_int_distribution<int> coordinate(0, clean.height() - 1);
  TBitMatrix damaged = clean.Clone();
  for (int flipped = 0, attempts = 0; flipped < target && attempts < 100 * target; ++attempts) {
    const int x = coordinate(random), y = coordinate(random);
    if (function.GetBit(x, y)) continue;
    TBitMatrix trial = damaged.Clone();
    trial.flip(x, y);
    TBitMatrix probe = trial.Clone();
    if (TQRDecoder().decode(probe) == nullptr) continue;
    damaged = std::move(trial);
    ++flipped;
  }
  return damaged;
}

void BM_CopyGrid(benchmark::State& state) {
  const TBitMatrix grid = ZintSymbol(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TBitMatrix copy = grid.Clone();
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyGrid)->Arg(1)->Arg(10)->Arg(40);

void RunDecode(benchmark::State& state, const TBitMatrix& grid) {
  TQRDecoder decoder;
  for (auto _ : state) {
    TBitMatrix copy = grid.Clone();
    auto result = decoder.decode(copy);
    if (!result) {
      state.SkipWithError("symbol did not decode");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
}

void BM_QRDecodeClean(benchmark::State& state) {
  RunDecode(state, ZintSymbol(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_QRDecodeClean)->Arg(1)->Arg(10)->Arg(40);

void BM_QRDecodeWithErrors(benchmark::State& state) {
  const int version = static_cast<int>(state.range(0));
  RunDecode(state, WithErrors(ZintSymbol(version), version));
}
BENCHMARK(BM_QRDecodeWithErrors)->Arg(1)->Arg(10)->Arg(40);

// The mirrored retry: the first reading fails Reed-Solomon in its first block.
void BM_QRDecodeMirrored(benchmark::State& state) {
  const TBitMatrix grid = ZintSymbol(static_cast<int>(state.range(0)));
  TBitMatrix transposed(grid.height());
  for (int y = 0; y < grid.height(); ++y)
    for (int x = 0; x < grid.width(); ++x) transposed.SetBit(y, x, grid.GetBit(x, y));
  RunDecode(state, transposed);
}
BENCHMARK(BM_QRDecodeMirrored)->Arg(1)->Arg(10)->Arg(40);

}  // namespace
}  // namespace quillon
