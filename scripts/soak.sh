#!/usr/bin/env bash
# Soak test of the reader window: replays folders of photos as the camera at 30 frames a second
# under Xvfb for a long time (an hour by default), samples the window's resident memory every
# minute, then prints the samples, the growth after warm-up and the window's own frame counts
# and worst main-thread stall.
#
#   scripts/soak.sh [--seconds N] [--interval N] [--binary PATH] [--log FILE] DIR...
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds=3600
interval=60
binary="$top/build/app/quillon-reader"
log=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --interval) interval="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --log) log="$2"; shift 2 ;;
    --) shift; break ;;
    -*) echo "soak.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [[ $# -eq 0 ]]; then
  echo "usage: soak.sh [--seconds N] [--interval N] [--binary PATH] [--log FILE] DIR..." >&2
  exit 2
fi
[[ -x "$binary" ]] || { echo "soak.sh: no window at $binary (build it first)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
log="${log:-$work/samples.txt}"

replays=()
for dir in "$@"; do replays+=(--replay "$dir"); done
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$binary" "${replays[@]}" --fps 30 --measure "$seconds" >"$work/out.txt" 2>"$work/err.txt" &
runner=$!

# xvfb-run starts the window as its child; its pid appears once Xvfb is up.
window=""
for _ in $(seq 1 100); do
  window="$(pgrep -n -P "$runner" -f "$(basename "$binary")" || true)"
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "soak.sh: the window did not start" >&2; cat "$work/err.txt" >&2; exit 1; }

: >"$log"
start=$(date +%s)
while kill -0 "$window" 2>/dev/null; do
  rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$window/status" 2>/dev/null || true)"
  [[ -n "$rss" ]] && echo "$(( $(date +%s) - start )) $rss" >>"$log"
  for _ in $(seq 1 "$interval"); do
    kill -0 "$window" 2>/dev/null || break
    sleep 1
  done
done
wait "$runner" || { echo "soak.sh: the window failed" >&2; cat "$work/err.txt" >&2; exit 1; }

echo "seconds rss_kib"
cat "$log"
# Warm-up: the replay decodes each photo once and keeps it; the first tenth of the run (at least
# the first two samples) is left out of the growth.
awk 'NR > 0 { t[NR] = $1; r[NR] = $2 }
     END {
       skip = int(NR / 10); if (skip < 2) skip = 2; if (skip >= NR) skip = NR - 1
       first = r[skip + 1]; peak = first
       for (i = skip + 1; i <= NR; ++i) if (r[i] > peak) peak = r[i]
       printf "after warm-up (%d s): %.1f MiB; at the end (%d s): %.1f MiB; peak %.1f MiB; growth %+.1f MiB\n",
              t[skip + 1], first / 1024, t[NR], r[NR] / 1024, peak / 1024, (r[NR] - first) / 1024
     }' "$log"
cat "$work/out.txt"
