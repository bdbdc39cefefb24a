#!/usr/bin/env bash
# Soak test of the reader window: replays folders of photos as the camera at 30 frames a second
# under Xvfb for a long time (an hour by default), samples the window's resident memory every
# minute, then prints the samples, the growth after warm-up and the window's own frame counts
# and worst main-thread stall. The window opens a modal box for every new text and every
# error; an attendant presses Return on each (xdotool), as a user at the screen would, since
# unanswered boxes hold the scan pool's threads.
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

command -v xdotool >/dev/null || { echo "soak.sh: needs xdotool" >&2; exit 2; }
display=90
while [[ -e "/tmp/.X$display-lock" ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=":$display"
for _ in $(seq 1 50); do [[ -e "/tmp/.X11-unix/X$display" ]] && break; sleep 0.1; done

replays=()
for dir in "$@"; do replays+=(--replay "$dir"); done
"$binary" "${replays[@]}" --fps 30 --measure "$seconds" >"$work/out.txt" 2>"$work/err.txt" &
window=$!

# Answers the message boxes: with more than the main window shown, the top box has the focus.
answered=0
attend() {
  while kill -0 "$window" 2>/dev/null; do
    if [[ "$(xdotool search --onlyvisible --pid "$window" 2>/dev/null | wc -l)" -gt 1 ]]; then
      xdotool key Return 2>/dev/null || true
      answered=$((answered + 1))
      echo "$answered" >"$work/answered"
    fi
    sleep 0.2
  done
}
attend &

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
wait "$window" || { echo "soak.sh: the window failed" >&2; cat "$work/err.txt" >&2; exit 1; }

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
echo "message boxes answered: $(cat "$work/answered" 2>/dev/null || echo 0)"
