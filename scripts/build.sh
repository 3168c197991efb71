#!/usr/bin/env bash
# Usage: scripts/build.sh [main|package|asan|fuzz]
#
# Configures and builds one build tree, with as many jobs as there are cores.
#   scripts/build.sh              -> build/       (the programs, tests and benchmarks)
#   scripts/build.sh package      -> build/       (only the package folder: the launcher,
#                                                  KEST_W95 and their data)
#   scripts/build.sh asan         -> build-asan/  (unit tests under ASan + UBSan)
#   scripts/build.sh fuzz         -> build-fuzz/  (libFuzzer targets, clang)
set -euo pipefail
source "$(dirname "$0")/usage.inc"
[ $# -eq 0 ] || check_option "$1"
[ $# -le 1 ] || usage_error "one build kind at most"
cd "$(dirname "$0")/.."
kind=${1:-main}
jobs=$(nproc)
case "$kind" in
  main)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$jobs"
    ;;
  package)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$jobs" --target korrin_package
    ;;
  asan)
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKORRIN_SANITIZE=ON -DKORRIN_BENCH=OFF \
      -DKORRIN_PACKAGE_DIR="$PWD/build-asan/package" >/dev/null
    cmake --build build-asan -j"$jobs"
    ;;
  fuzz)
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORRIN_FUZZ=ON \
      -DKORRIN_BENCH=OFF -DKORRIN_PACKAGE_DIR="$PWD/build-fuzz/package" >/dev/null
    cmake --build build-fuzz -j"$jobs"
    ;;
  *) usage_error "unknown build kind $kind" ;;
esac
