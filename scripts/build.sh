#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh              -> build/       (the programs, tests and benchmarks)
#   scripts/build.sh package      -> build/       (only the package folder: the launcher,
#                                                  KEST_W95 and their data)
#   scripts/build.sh asan         -> build-asan/  (unit tests under ASan + UBSan)
#   scripts/build.sh fuzz         -> build-fuzz/  (libFuzzer targets, clang)
set -euo pipefail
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
    cmake --build build -j"$jobs" --target korrin_package korrin_install_files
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
  *)
    echo "usage: $0 [main|package|asan|fuzz]" >&2
    exit 2
    ;;
esac
