#!/usr/bin/env bash
# Usage: scripts/test.sh
#
# Installs what is needed, builds, and runs every test:
#   1. the programs with all unit and end-to-end tests (Xvfb),
#   2. the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
#   3. each fuzz target over its seed corpus, then for a short smoke run that
#      starts from a fresh copy of that corpus (the corpus in the build stays
#      as its maker made it). The smoke runs run side by side, one core each;
#      each ends in one line with its number of runs, in the order of the
#      targets' names. A crash ends the script with the fuzzer's last 40
#      lines (its whole output stays in build-fuzz/smoke/<target>.log, and
#      the input that crashed it beside the log, named <target>-crash-...).
#      KORRIN_FUZZ_SECONDS sets the length of each smoke run (default 20).
# Each step starts with a line "== [n/6] <step>"; a failed step ends the
# script with a line that names it and the steps it leaves unrun; a whole
# run ends with "== all tests passed: the 6 steps in ...".
set -euo pipefail
source "$(dirname "$0")/usage.inc"
no_arguments "$@"
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

# The tests run with a home and a runtime folder of their own, removed at the
# end with the rest of the scratch folder: what the programs write there by
# design (FLTK's preferences, a window manager's log, the sound libraries'
# runtime files) stays out of the user's.
scratch=$(mktemp -d)
mkdir -m 700 "$scratch/home" "$scratch/runtime"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"

steps=("build (programs, tests, benchmarks)"
  "unit and end-to-end tests"
  "sanitizer build"
  "unit tests under ASan + UBSan"
  "fuzz build and seed corpus runs"
  "fuzz smoke runs")
current=-1
started=$SECONDS
took() { echo "$(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"; }
step() {
  current=$((current + 1))
  echo "== [$((current + 1))/${#steps[@]}] ${steps[$current]} ($(took) so far)"
}
finish() {
  local status=$? rest=""
  chmod -R u+rwX "$scratch" 2>/dev/null || true
  rm -rf "$scratch" 2>/dev/null || true
  if [ -e "$scratch" ]; then
    echo "== test.sh: its scratch folder $scratch cannot be removed" >&2
    [ "$status" -ne 0 ] || status=1
  fi
  if [ "$status" -ne 0 ] && [ "$current" -ge 0 ]; then
    local i
    for ((i = current + 1; i < ${#steps[@]}; i++)); do rest+="${rest:+; }${steps[$i]}"; done
    echo "== test.sh: step $((current + 1))/${#steps[@]}, ${steps[$current]}, failed after $(took); not run: ${rest:-nothing}" >&2
  fi
  exit "$status"
}
trap finish EXIT

step
bash scripts/build.sh main
step
(cd build && ctest --output-on-failure -j"$jobs")

step
bash scripts/build.sh asan
step
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" -L unit)

step
bash scripts/build.sh fuzz
(cd build-fuzz && ctest --output-on-failure -j"$jobs" -L fuzz)
step
shopt -s nullglob
mkdir -p build-fuzz/smoke
fuzzers=(build-fuzz/tests/*_fuzz)
# Starts one smoke run; its exit status and seconds go to $scratch/<target>.result.
smoke_run() {
  local f=$1 name corpus=() start status=0
  name=$(basename "$f")
  if [ -d "${f}_seeds" ]; then
    cp -r "${f}_seeds" "$scratch/$name"
    corpus=("$scratch/$name")
  fi
  start=$SECONDS
  "$f" -max_total_time="${KORRIN_FUZZ_SECONDS:-20}" -print_final_stats=1 \
    -artifact_prefix="build-fuzz/smoke/$name-" "${corpus[@]}" >"build-fuzz/smoke/$name.log" 2>&1 || status=$?
  echo "$status $((SECONDS - start))" >"$scratch/$name.result"
}
pids=()
for f in "${fuzzers[@]}"; do
  smoke_run "$f" &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid"
done
failed=()
for f in "${fuzzers[@]}"; do
  name=$(basename "$f")
  log="build-fuzz/smoke/$name.log"
  read -r status seconds <"$scratch/$name.result"
  runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
  if [ "$status" -ne 0 ] || [ -z "$runs" ]; then
    why="exit status $status"
    [ -n "$runs" ] || why="$why, no final stats"
    echo "-- $name: FAILED after $seconds s ($why)"
    failed+=("$name")
  else
    from=""
    [ ! -d "${f}_seeds" ] || from=" from its seeds"
    echo "-- $name: $runs runs in $seconds s$from, no crash"
  fi
done
for name in "${failed[@]}"; do
  log="build-fuzz/smoke/$name.log"
  {
    echo "-- $name: the fuzzer's last 40 lines:"
    tail -n 40 "$log"
    echo "-- $name: the whole output is in $log"
  } >&2
done
[ ${#failed[@]} -eq 0 ] || exit 1
echo "== all tests passed: the ${#steps[@]} steps in $(took)"
