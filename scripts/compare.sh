#!/usr/bin/env bash
# Quillon beside ZBar, in one command: the corpus evaluation (table, per-image results, chart)
# and the in-process comparison benchmark. Writes docs/compare.png, rewrites the figures
# between the "compare" markers of README.md, and prints the same Markdown
# (scripts/compare_report.py).
#
# Usage: scripts/compare.sh [CORPUS] [PHOTO]
#   CORPUS defaults to ../shared/corpus beside the repository; PHOTO (for the benchmark's
#   real-photo case) to a phone photo of that corpus with one symbol that both readers read.
#   JOBS (default 2) scans run at once: few enough that a shared machine's load does not
#   dominate the decode times. SCAN_ARGS (default --all, every symbol, as ZBar reports them)
#   go to quillon-scan.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
corpus="$(cd "${1:-$top/../shared/corpus}" && pwd)"
photo="${2:-$corpus/qr/curved/image027.jpg}"
out="$top/build/compare"
python=/usr/bin/python3

[ -f "$top/build/build.ninja" ] || cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$top/build" -j "$(nproc)" --target quillon-scan quillon_compare_bench >/dev/null
mkdir -p "$out"

start=$(date +%s)
"$python" "$top/scripts/evaluate_corpus.py" "$corpus" --peer zbar -j "${JOBS:-2}" \
  --scan-args "${SCAN_ARGS---all}" --out "$out" >/dev/null
seconds=$(( $(date +%s) - start ))
cp "$out/chart.png" "$top/docs/compare.png"

QUILLON_BENCH_PHOTO="$photo" "$top/build/bench/compare/quillon_compare_bench" \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/bench.json" --benchmark_out_format=json >/dev/null 2>"$out/bench.log"

"$python" "$top/scripts/compare_report.py" "$out" "$corpus" "$photo" "$seconds" \
  "$(pkg-config --modversion zbar)" "$top/README.md"
