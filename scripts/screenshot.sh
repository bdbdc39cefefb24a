#!/usr/bin/env bash
# Takes docs/screenshot.png: the reader window under Xvfb, its camera replaying a frame with an
# EAN-13 symbol and then one with a QR symbol, a second each, grabbed once both texts are
# listed, while the QR symbol's outline is drawn. Builds the window first.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$top/build}"
output="${1:-$top/docs/screenshot.png}"

cmake -S "$top" -B "$build" -G Ninja -DQUILLON_BUILD_APP=ON >/dev/null
cmake --build "$build" --target quillon-reader

frames="$(mktemp -d)"
trap 'rm -rf "$frames"' EXIT
python3 "$top/scripts/qr-frame.py" 5901234123457 "$frames/1-ean13.pgm" --zint 13 --fill 0.6
python3 "$top/scripts/qr-frame.py" "https://example.com/quillon" "$frames/2-qr.pgm" --fill 0.6
mkdir -p "$(dirname "$output")"
xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build/app/quillon-reader" --replay "$frames" --fps 1 --screenshot "$output" --listed 2
echo "wrote $output"
