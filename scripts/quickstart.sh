#!/usr/bin/env bash
# Installs what is missing, builds Quillon, and scans the bundled sample images.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$top/build" -j "$(nproc)"
status=0
"$top/build/cli/quillon-scan" "$top"/samples/* || status=$?
echo "quillon-scan exit status: $status"
