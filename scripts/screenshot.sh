#!/usr/bin/env bash
# Takes docs/screenshot.png: the reader window under Xvfb, its camera replaying a frame that
# holds a QR symbol, grabbed once the symbol's text is listed. Builds the window first.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$top/build}"
output="${1:-$top/docs/screenshot.png}"

cmake -S "$top" -B "$build" -G Ninja -DQUILLON_BUILD_APP=ON >/dev/null
cmake --build "$build" --target quillon-reader

frames="$(mktemp -d)"
trap 'rm -rf "$frames"' EXIT
python3 "$top/scripts/qr-frame.py" "Quillon reads QR codes" "$frames/frame.pgm" --fill 0.6
mkdir -p "$(dirname "$output")"
xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build/app/quillon-reader" --replay "$frames" --screenshot "$output"
echo "wrote $output"
