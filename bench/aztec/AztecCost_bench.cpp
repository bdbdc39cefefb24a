// What reading a large Aztec symbol costs when it does not read, next to one that does: a
// 131-module symbol drawn at 3 pixels a module, read from its black matrix and greyscale as
// the scan hands them over, and the same symbol with part of it scrambled so that its bullseye
// and mode message read but its layers do not. Each iteration reads both in turn; counter
// x_read is the failing read's mean time over the good one's, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "aztec/AztecDetector.h"
#include "core/RGBLuminanceSource.h"

namespace quillon {
namespace {

// zint's module dump of an Aztec symbol, dark modules true.
std::vector<std::vector<bool>> AztecModules(const std::string& options, const std::string& data) {
  std::vector<std::vector<bool>> rows;
  const std::string command = "zint -b 92 " + options + " --dump -d '" + data + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return rows;
  char line[8192];
  while (std::fgets(line, sizeof line, pipe)) {
    std::vector<bool> row;
    for (const char* c = line; *c != '\0' && *c != '\n'; ++c) {
      if (*c == ' ') continue;
      const int digit = *c <= '9' ? *c - '0' : (*c | 0x20) - 'a' + 10;
      for (int b = 3; b >= 0; --b) row.push_back(((digit >> b) & 1) != 0);
    }
    if (!row.empty()) rows.push_back(row);
  }
  pclose(pipe);
  for (auto& row : rows) row.resize(rows.size());
  return rows;
}

// A black matrix and a greyscale of the modules, `scale` pixels each, in a light margin.
struct Frame {
  TBitMatrix matrix;
  std::unique_ptr<TRGBLuminanceSource> grey;
};

Frame Draw(const std::vector<std::vector<bool>>& modules, int scale) {
  const int margin = 8 * scale, side = static_cast<int>(modules.size()) * scale + 2 * margin;
  Frame frame{TBitMatrix(side, side), nullptr};
  auto pixels = std::make_shared<TLuminances>(static_cast<size_t>(side) * side, uint8_t{235});
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int u = (x - margin) / scale, v = (y - margin) / scale;
      if (x < margin || y < margin || v >= static_cast<int>(modules.size()) || u >= static_cast<int>(modules.size()) ||
          !modules[static_cast<size_t>(v)][static_cast<size_t>(u)])
        continue;
      frame.matrix.SetBit(x, y, true);
      (*pixels)[static_cast<size_t>(y) * side + x] = 25;
    }
  frame.grey = std::make_unique<TRGBLuminanceSource>(pixels, side, side);
  return frame;
}

// The modules with the first `rows` rows scrambled, the bullseye and mode message kept.
std::vector<std::vector<bool>> Scrambled(std::vector<std::vector<bool>> modules, int rows) {
  const int n = static_cast<int>(modules.size()), centre = n / 2;
  std::mt19937 random(3);
  for (int y = 0; y < std::min(rows, n); ++y)
    for (int x = 0; x < n; ++x)
      if (std::max(std::abs(x - centre), std::abs(y - centre)) > 7 && random() % 2 == 0)
        modules[static_cast<size_t>(y)][static_cast<size_t>(x)] = !modules[static_cast<size_t>(y)][static_cast<size_t>(x)];
  return modules;
}

double Milliseconds(const Frame& frame, bool* read) {
  const auto start = std::chrono::steady_clock::now();
  const auto symbols = ReadAztecSymbols(frame.matrix, false, frame.grey.get());
  const auto stop = std::chrono::steady_clock::now();
  *read = !symbols.empty();
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

void FailingLargeSymbol(benchmark::State& state, int scrambledRows) {
  std::string data;
  for (int i = 0; i < 1400; ++i) data += static_cast<char>('A' + (i * 7) % 26);
  const auto modules = AztecModules("--vers=31", data);
  if (modules.size() != 131) {
    state.SkipWithError("zint made no 131-module symbol");
    return;
  }
  const Frame good = Draw(modules, 3), bad = Draw(Scrambled(modules, scrambledRows), 3);
  double goodTotal = 0, badTotal = 0;
  bool goodRead = false, badRead = true;
  for (auto _ : state) {
    goodTotal += Milliseconds(good, &goodRead);
    const double ms = Milliseconds(bad, &badRead);
    badTotal += ms;
    state.SetIterationTime(ms / 1000);
  }
  if (!goodRead || badRead) state.SkipWithError("the good symbol must read and the damaged one not");
  state.counters["x_read"] = badTotal / std::max(goodTotal, 1e-9);
}

// A third of the rows scrambled: past the check words, though the grid still reads well.
BENCHMARK_CAPTURE(FailingLargeSymbol, ThirdScrambled, 44)->UseManualTime()->Unit(benchmark::kMillisecond);
// Everything but the bullseye and mode message scrambled: a reading of nothing but chance.
BENCHMARK_CAPTURE(FailingLargeSymbol, AllScrambled, 131)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon
