#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test:
#   1. the programs with all unit and end-to-end tests (Xvfb),
#   2. the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
#   3. each fuzz target over its seed corpus, then for a short smoke run that
#      starts from a fresh copy of that corpus (the corpus in the build stays
#      as its maker made it). Each smoke run ends in one line with its number
#      of runs; a crash ends the script with the fuzzer's last 40 lines (its
#      whole output stays in build-fuzz/smoke/<target>.log, and the input
#      that crashed it beside the log).
#      KORRIN_FUZZ_SECONDS sets the length of each smoke run (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

echo "== build"
bash scripts/build.sh main
echo "== tests"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== sanitizer build"
bash scripts/build.sh asan
echo "== unit tests under ASan + UBSan"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" -L unit)

echo "== fuzz smoke runs"
bash scripts/build.sh fuzz
(cd build-fuzz && ctest --output-on-failure -j"$jobs" -L fuzz)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
shopt -s nullglob
mkdir -p build-fuzz/smoke
for f in build-fuzz/tests/*_fuzz; do
  name=$(basename "$f")
  corpus=()
  if [ -d "${f}_seeds" ]; then
    cp -r "${f}_seeds" "$scratch/$name"
    corpus=("$scratch/$name")
  fi
  log="build-fuzz/smoke/$name.log"
  start=$SECONDS
  status=0
  "$f" -max_total_time="${KORRIN_FUZZ_SECONDS:-20}" -print_final_stats=1 -artifact_prefix=build-fuzz/smoke/ \
    "${corpus[@]}" >"$log" 2>&1 || status=$?
  seconds=$((SECONDS - start))
  runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
  if [ "$status" -ne 0 ] || [ -z "$runs" ]; then
    why="exit status $status"
    [ -n "$runs" ] || why="$why, no final stats"
    {
      echo "-- $name: FAILED after $seconds s ($why); the fuzzer's last 40 lines:"
      tail -n 40 "$log"
      echo "-- $name: the whole output is in $log"
    } >&2
    exit 1
  fi
  echo "-- $name: $runs runs in $seconds s${corpus:+ from its seeds}, no crash"
done
echo "== all tests passed"
