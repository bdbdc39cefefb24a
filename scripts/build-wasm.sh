#!/usr/bin/env bash
# Builds the npm package's two WebAssembly modules with Debian's emscripten: the decoding
# library alone (no command line, window or tests), then web/src/bindings.cpp linked against
# it into a standalone module, which web/src/quillon.js loads in browsers, workers and Node.
#   quillon.wasm       QR Code, the linear symbologies but DataBar, Data Matrix: what a page
#                      loads first, and all a read of those formats needs
#   quillon-all.wasm   every reader: loaded once a read asks for the others (or for every format)
# C++ exceptions are WebAssembly's own (the library reports a caller's mistake by throwing) and
# SIMD carries the SSE2 paths of the binarizers; float-to-int conversions saturate in one
# instruction instead of a range check around a trapping one. The module has no threads and
# no dynamic_cast, so the library is built without either. Every source sees
# web/src/compact-sort.h first: one sort for all comparators instead of one per comparator.
#
#   scripts/build-wasm.sh [OUT]      the package folder to fill (web/dist)
#   QUILLON_WASM_ICONV=ON            keep iconv's tables (about 140 KB more) instead of
#                                    leaving the less common character sets to TextDecoder
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$top/web/dist}"
iconv="${QUILLON_WASM_ICONV:-OFF}"
flags="-fwasm-exceptions -fno-rtti -msimd128 -msse2 -mnontrapping-fptoint -include $top/web/src/compact-sort.h"
# Less inlining and no unrolled loops: a quarter smaller than -O3 at the same speed per frame.
optimize="-O2 -fno-unroll-loops -mllvm -inline-threshold=100"
# The layers a frame spends little time in are built for size. emcc adds -fno-inline-functions
# to -Os and -Oz, which leaves even one-line accessors as calls (five to nine times slower);
# -finline-functions restores inlining. Core, scan, oned, qrcode and datamatrix hold every
# frame's busy loops and keep the flags above, as does bindings.cpp.
small="-Oz -finline-functions"
layers=()
for layer in api common pdf417 aztec maxicode databar; do
  layers+=("-DQUILLON_${layer}_FLAGS=$small")
done
# emscripten's JavaScript optimizer finds acorn among Debian's node modules only this way.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

mkdir -p "$out"
build="$top/build-wasm"
# module NAME OMITTED_READERS: the library built without the readers listed, linked into
# $out/NAME.wasm. Both modules are built in one tree: between them only the scan layer's flags
# change, so the other layers' objects are compiled once.
module() {
  local name="$1" omitted="$2"
  emcmake cmake -S "$top" -B "$build" -G Ninja --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
    -DQUILLON_BUILD_CLI=OFF -DQUILLON_BUILD_APP=OFF -DQUILLON_BUILD_TESTS=OFF \
    -DQUILLON_BUILD_BENCH=OFF -DQUILLON_ICONV="$iconv" -DQUILLON_THREADS=OFF \
    -DQUILLON_OMIT_READERS="$omitted" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS_RELEASE="$optimize -DNDEBUG" "${layers[@]}" >/dev/null
  cmake --build "$build" --target quillon -j "$(nproc)"
  # --no-entry: a library, whose static constructors run in the loader's call of _initialize.
  # The link's level is Binaryen's, over the whole module: -Oz there is 2 % smaller and a
  # sixth slower per frame.
  em++ -std=c++20 $optimize $flags -Wall -Wextra -I "$top/include" -I "$build/include" \
    "$top/web/src/bindings.cpp" "$build/lib/libquillon.a" -o "$out/$name.wasm" \
    --js-library "$top/web/src/host-imports.js" -sSTANDALONE_WASM --no-entry -sALLOW_MEMORY_GROWTH -sMAXIMUM_MEMORY=2GB \
    -sEXPORTED_FUNCTIONS=_malloc,_free,_quillon_options_new,_quillon_options_free,_quillon_options_set,_quillon_read,_quillon_formats,_quillon_version
  echo "$out/$name.wasm: $(stat -c %s "$out/$name.wasm") bytes, $(gzip -9c "$out/$name.wasm" | wc -c) gzipped"
}
module quillon "databar;pdf417;aztec;maxicode"
module quillon-all ""
cp "$top/web/src/quillon.js" "$top/web/src/quillon.d.ts" "$out/"
