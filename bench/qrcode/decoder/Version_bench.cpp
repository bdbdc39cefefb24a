#include <benchmark/benchmark.h>

#include "qrcode/decoder/Version.h"

namespace quillon {
namespace {

// Every reading of the codewords builds the function pattern, so its cost is part of every decode.
void BM_BuildFunctionPattern(benchmark::State& state) {
  const TVersion* version = TVersion::getVersionForNumber(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(version->buildFunctionPattern());
}
BENCHMARK(BM_BuildFunctionPattern)->Arg(1)->Arg(10)->Arg(40);

}  // namespace
}  // namespace quillon
