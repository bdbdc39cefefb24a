#!/usr/bin/env bash
# The npm package's tests, run by scripts/ci-extra.sh: builds quillon.wasm
# (scripts/build-wasm.sh), installs the test tools from web/package-lock.json, packs the package
# as npm would publish it and runs web/test/*.test.mjs on the unpacked pack: Node reads frames,
# the scanning page in headless Chromium with a fake camera, a TypeScript program installing
# the tarball.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$top/scripts/build-wasm.sh"
cd "$top/web"
npm ci --no-audit --no-fund --loglevel=error
tarball="$work/$(npm pack --pack-destination "$work" --loglevel=error)"
tar -xzf "$tarball" -C "$work"
QUILLON_WASM_PACKAGE="$work/package" QUILLON_WASM_TARBALL="$tarball" node --test test/*.test.mjs
