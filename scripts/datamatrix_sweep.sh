#!/bin/sh
# The Data Matrix sweep: every size under every distortion, as a Markdown table of symbols read
# per cell. SWEEP_N=k symbols a cell (3); SWEEP_ONLY=name: that column alone. Needs a build in
# build/ (or BUILD=dir).
set -e
build="${BUILD:-$(dirname "$0")/../build}"
exec "$build/tests/quillon_datamatrix_tests" --gtest_also_run_disabled_tests \
  --gtest_filter='DataMatrixSweep.*' | grep '^|'
