#!/usr/bin/env bash
# Checks beside the test suite, run by scripts/test.sh: every fuzz target for half a minute from
# its seeds (and the corpus kept in fuzz/corpus) under AddressSanitizer and
# UndefinedBehaviorSanitizer, built with clang, and a ThreadSanitizer build running the tests
# that scan from several threads at once, the window's among them. Any finding fails. Then the
# npm package's tests (scripts/test-web.sh).
#
#   scripts/ci-extra.sh [fuzz] [tsan] [web]     (all when none is named)
#   QUILLON_FUZZ_SECONDS=N                 time per fuzz target (30)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
steps=("$@")
[[ ${#steps[@]} -gt 0 ]] || steps=(fuzz tsan web)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fuzz() {
  local seconds="${QUILLON_FUZZ_SECONDS:-30}"
  local targets=(scan scan_all qr_decoder bitstream linear_row reed_solomon image_file gs1
                 pdf417_decoder pdf417_detect micropdf417_detect databar aztec_decoder bullseye datamatrix_decoder
                 datamatrix_detect maxicode_decoder)
  # Line tables only (-g1), as in scripts/test.sh: reports name file and line.
  CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DQUILLON_BUILD_FUZZ=ON \
    -DQUILLON_BUILD_APP=OFF -DQUILLON_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
  cmake --build "$top/build-fuzz" -j "$jobs" --target "${targets[@]/#/quillon_fuzz_}"
  python3 "$top/fuzz/make_seeds.py" "$work/seeds"
  # The targets run side by side, one a core; each writes what it finds into its own folder.
  local failed=0 running=0 target
  local pids=() names=()
  for target in "${targets[@]}"; do
    mkdir -p "$work/corpus/$target" "$work/found/$target"
    local inputs=("$work/corpus/$target" "$work/seeds/$target")
    [[ -d "$top/fuzz/corpus/$target" ]] && inputs+=("$top/fuzz/corpus/$target")
    "$top/build-fuzz/fuzz/quillon_fuzz_$target" "${inputs[@]}" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -max_len=70000 -print_final_stats=1 \
      -artifact_prefix="$work/found/$target/" >"$work/$target.log" 2>&1 &
    pids+=($!) names+=("$target")
    running=$((running + 1))
    if [[ $running -ge $jobs ]]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  for i in "${!pids[@]}"; do
    target="${names[$i]}"
    local status=0
    wait "${pids[$i]}" 2>/dev/null || status=$?
    # wait -n above may have reaped it already; its findings tell instead.
    if [[ -n "$(ls -A "$work/found/$target")" ]] || grep -q "ERROR: libFuzzer\|SUMMARY: .*Sanitizer" "$work/$target.log"; then
      status=1
    fi
    local runs
    runs="$(awk '/stat::number_of_executed_units/ {print $2}' "$work/$target.log")"
    if [[ $status -ne 0 ]]; then
      failed=1
      echo "fuzz $target: FINDING after ${runs:-?} runs"
      tail -n 60 "$work/$target.log"
      for f in "$work/found/$target"/*; do
        [[ -f "$f" ]] && { echo "input $(basename "$f") (base64):"; base64 "$f" | head -c 4000; echo; }
      done
    else
      echo "fuzz $target: $runs runs in ${seconds} s, nothing found"
    fi
  done
  return $failed
}

tsan() {
  cmake -S "$top" -B "$top/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DQUILLON_SANITIZE_THREAD=ON -DQUILLON_BUILD_BENCH=OFF >/dev/null
  # The window itself too: the window's tests run it (its --version).
  local programs=(quillon_scan_tests quillon-reader)
  local source
  for source in "$top"/tests/app/*_test.cpp; do programs+=("quillon_app_$(basename "$source" .cpp)"); done
  cmake --build "$top/build-tsan" -j "$jobs" --target "${programs[@]}"
  # Reports go to files, so that a race fails the step even in a run that a retry passes:
  # the window's tests measure progress in real time, which a slow sanitizer build on a busy
  # machine may miss once.
  mkdir -p "$work/tsan"
  local status=0
  TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 second_deadlock_stack=1 log_path=$work/tsan/report suppressions=$top/scripts/tsan.supp" \
    QT_QPA_PLATFORM=offscreen \
    ctest --test-dir "$top/build-tsan" --output-on-failure --repeat until-pass:3 \
      -R '^(ConcurrentScan|ScanBudgetTest\.LargeImage|app\.)' || status=1
  if compgen -G "$work/tsan/report*" >/dev/null; then
    cat "$work"/tsan/report*
    echo "ThreadSanitizer: reports above"
    return 1
  fi
  return $status
}

status=0
for step in "${steps[@]}"; do
  case "$step" in
    fuzz) fuzz || status=1 ;;
    tsan) tsan || status=1 ;;
    web) "$top/scripts/test-web.sh" || status=1 ;;
    *) echo "ci-extra.sh: unknown step $step" >&2; exit 2 ;;
  esac
done
exit $status
