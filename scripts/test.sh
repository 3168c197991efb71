#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test:
#   1. the programs with all unit and end-to-end tests (Xvfb),
#   2. the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
#   3. each fuzz target over its seed corpus, then for a short smoke run that
#      starts from a fresh copy of that corpus (the corpus in the build stays
#      as its maker made it).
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
for f in build-fuzz/tests/*_fuzz; do
  name=$(basename "$f")
  corpus=()
  if [ -d "${f}_seeds" ]; then
    cp -r "${f}_seeds" "$scratch/$name"
    corpus=("$scratch/$name")
  fi
  echo "-- $name${corpus:+, starting from its seeds}"
  "$f" -max_total_time="${KORRIN_FUZZ_SECONDS:-20}" -print_final_stats=1 "${corpus[@]}" 2>&1 | tail -n 12
done
echo "== all tests passed"
