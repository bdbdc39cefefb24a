#!/usr/bin/env bash
# Renders the sample images in samples/ with independent encoders (qrencode, zint).
# The samples are committed; run this only to make them again.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/samples"
mkdir -p "$out"
qrencode -s 6 -m 4 -l M -o "$out/qr-hello.png" 'Hello from Quillon'
qrencode -s 4 -m 4 -l H -o "$out/qr-url.png" 'https://example.com/quillon?scan=1'
zint -b 20 --scale=2 --quietzones -d 'Quillon-128' -o "$out/code128.png"
zint -b 13 --scale=2 --quietzones -d '590123412345+12' -o "$out/ean13-addon.png"
zint -b 25 --scale=2 --quietzones -d 'CODE93' -o "$out/code93.png"
zint -b 3 --scale=2 --quietzones -d '12345670' -o "$out/itf.png"
