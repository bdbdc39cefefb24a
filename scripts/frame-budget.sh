#!/usr/bin/env bash
# The cost of a live frame with every symbology on, as a Markdown table of ratios taken in
# one run of bench/compare/FrameBudget_bench.cpp: Quillon over ZBar and over greyscale
# conversion plus one binarization, 1920x1080 over 640x480, and each symbology's own share;
# then, from bench/compare/ThreadScaling_bench.cpp, the every-symbol scan of a 12-megapixel
# sheet of 30 symbols at 1 to N threads as speed-ups over one thread.
#
# Usage: scripts/frame-budget.sh [BUILD_DIR]   (default build/; needs libzbar)
#   REPETITIONS (default 3): runs of each benchmark; the table shows their medians.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"

[ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target quillon_compare_bench >/dev/null
json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$build/bench/compare/quillon_compare_bench" --benchmark_filter='^(BM_FrameBudget|Scaling)' \
  --benchmark_repetitions="${REPETITIONS:-3}" --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

/usr/bin/python3 - "$json" <<'PY'
import json, sys

run = json.load(open(sys.argv[1]))
rows = {}
for b in run["benchmarks"]:
    if b.get("aggregate_name") == "median":
        rows[b["run_name"]] = b
    if "error_message" in b:
        print(f"**{b['run_name']}**: {b['error_message']}")

load = ", ".join(f"{x:.0f}" for x in run["context"].get("load_avg", []))
print(f"Measured {run['context']['date']}, load average {load} on "
      f"{run['context']['num_cpus']} cores; ratios within one run, medians of the repetitions.\n")
print("| frame | Quillon ms | ZBar ms | Quillon / ZBar | Quillon / (grey + binarize) |")
print("|---|---|---|---|---|")
frames = [name for name in rows if name.startswith("BM_FrameBudget/")]
for name in frames:
    r = rows[name]
    print(f"| {name.split('/', 1)[1]} | {r['quillon_ms']:.3f} | {r['zbar_ms']:.2f} | "
          f"{r['x_zbar']:.4f} | {r['x_base']:.1f} |")

speeds = [r for name, r in rows.items() if name.startswith("BM_FrameBudget_Speed/")]
if speeds:
    print("\n| speed | frame | Quillon ms | Quillon / ZBar | Quillon / (grey + binarize) |")
    print("|---|---|---|---|---|")
    for r in speeds:
        _, speed, frame = r["run_name"].split("/")
        print(f"| {speed} | {frame} | {r['quillon_ms']:.3f} | {r['x_zbar']:.4f} | {r['x_base']:.1f} |")

def ms(frame):
    r = rows.get("BM_FrameBudget/" + frame)
    return r["quillon_ms"] if r else None

print("\n| no symbol, 1920x1080 over 640x480 | Quillon | grey + binarize |")
print("|---|---|---|")
for kind in ("textured", "desk"):
    big, small = rows.get(f"BM_FrameBudget/{kind}_1920x1080"), rows.get(f"BM_FrameBudget/{kind}_640x480")
    if big and small:
        print(f"| {kind} | {big['quillon_ms'] / small['quillon_ms']:.2f} | "
              f"{big['base_ms'] / small['base_ms']:.2f} |")

print("\n| only this symbology, textured 640x480 | Quillon ms | / (grey + binarize) |")
print("|---|---|---|")
only = [r for name, r in rows.items() if name.startswith("BM_FrameBudget_Only/")]
for r in sorted(only, key=lambda r: -r["x_base"]):
    # Below a hundredth of the baseline no reader ran: the format is found by none alone.
    share = f"{r['x_base']:.2f}" if r["x_base"] >= 0.01 else "no reader runs"
    print(f"| {r['run_name'].split('/', 1)[1]} | {r['quillon_ms']:.3f} | {share} |")

scaling = {}
for name, r in rows.items():
    if name.startswith("Scaling/"):
        _, sheet, threads = name.split("/")[:3]
        scaling.setdefault(sheet, {})[int(threads)] = r
if scaling:
    print("\n| 12 MP sheet of 30 symbols | threads | ms | symbols | speed-up over 1 thread "
          "| speed-up / threads |")
    print("|---|---|---|---|---|---|")
    for sheet, runs in scaling.items():
        one = runs.get(1)
        for threads in sorted(runs):
            r = runs[threads]
            label = "whole image, Everything" if threads == 0 else str(threads)
            up = one["ms"] / r["ms"] if one else float("nan")
            per = f"{up / threads:.2f}" if threads else ""
            print(f"| {sheet} | {label} | {r['ms']:.1f} | {r['read']:.0f} | {up:.2f} | {per} |")
PY
