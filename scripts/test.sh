#!/usr/bin/env bash
# The whole test suite: a normal build (warnings are errors, with the Python module) and a
# build under AddressSanitizer and UndefinedBehaviorSanitizer (its public library shared),
# each running every test through CTest; then the package as a user installs and uses it;
# then scripts/ci-extra.sh (half a minute of each fuzz target, a ThreadSanitizer build).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

python="${PYTHON:-/usr/bin/python3}"

cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-Werror \
  -DQUILLON_BUILD_PYTHON=ON -DPython3_EXECUTABLE="$python"
cmake --build "$top/build" -j "$jobs"
ctest --test-dir "$top/build" --output-on-failure -j "$jobs"

# The sanitizer builds keep line tables only (-g1): their reports still name file and line,
# and compiling takes about a quarter less.
cmake -S "$top" -B "$top/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DQUILLON_SANITIZE=ON -DQUILLON_BUILD_BENCH=OFF \
  -DBUILD_SHARED_LIBS=ON
cmake --build "$top/build-sanitize" -j "$jobs"
ctest --test-dir "$top/build-sanitize" --output-on-failure -j "$jobs"

PYTHON="$python" "$top/scripts/package-test.sh" "$top/build" "$top/build-sanitize"

# Fuzzing for half a minute a target and the ThreadSanitizer build of the multi-threaded tests.
"$top/scripts/ci-extra.sh"
