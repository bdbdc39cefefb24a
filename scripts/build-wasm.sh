#!/usr/bin/env bash
# Builds the npm package's WebAssembly module with Debian's emscripten: the decoding library
# alone (no command line, window or tests), then web/src/bindings.cpp linked against it into
# one standalone quillon.wasm, which web/src/quillon.js loads in browsers, workers and Node.
# C++ exceptions are WebAssembly's own (the library reports a caller's mistake by throwing) and
# SIMD carries the SSE2 paths of the binarizers; float-to-int conversions saturate in one
# instruction instead of a range check around a trapping one. Every source sees
# web/src/compact-sort.h first: one sort for all comparators instead of one per comparator.
#
#   scripts/build-wasm.sh [OUT]      the package folder to fill (web/dist)
#   QUILLON_WASM_ICONV=ON            keep iconv's tables (about 140 KB more) instead of
#                                    leaving the less common character sets to TextDecoder
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$top/web/dist}"
build="$top/build-wasm"
iconv="${QUILLON_WASM_ICONV:-OFF}"
flags="-fwasm-exceptions -msimd128 -msse2 -mnontrapping-fptoint -include $top/web/src/compact-sort.h"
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

emcmake cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLON_BUILD_CLI=OFF -DQUILLON_BUILD_APP=OFF -DQUILLON_BUILD_TESTS=OFF \
  -DQUILLON_BUILD_BENCH=OFF -DQUILLON_ICONV="$iconv" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_CXX_FLAGS_RELEASE="$optimize -DNDEBUG" "${layers[@]}" >/dev/null
cmake --build "$build" --target quillon -j "$(nproc)"

mkdir -p "$out"
# --no-entry: a library, whose static constructors run in the loader's call of _initialize.
# The link's level is Binaryen's, over the whole module: -Oz there is 2 % smaller and a sixth
# slower per frame.
em++ -std=c++20 $optimize $flags -Wall -Wextra -I "$top/include" -I "$build/include" \
  "$top/web/src/bindings.cpp" "$build/lib/libquillon.a" -o "$out/quillon.wasm" \
  --js-library "$top/web/src/host-imports.js" -sSTANDALONE_WASM --no-entry -sALLOW_MEMORY_GROWTH -sMAXIMUM_MEMORY=2GB \
  -sEXPORTED_FUNCTIONS=_malloc,_free,_quillon_options_new,_quillon_options_free,_quillon_options_set,_quillon_read,_quillon_formats,_quillon_version
cp "$top/web/src/quillon.js" "$top/web/src/quillon.d.ts" "$out/"
echo "$out/quillon.wasm: $(stat -c %s "$out/quillon.wasm") bytes, $(gzip -9c "$out/quillon.wasm" | wc -c) gzipped"
