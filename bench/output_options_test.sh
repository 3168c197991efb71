#!/usr/bin/env bash
# Usage: bench/output_options_test.sh PROGRAM FILTER FIGURE
#
# Google Benchmark's output options hold for a benchmark program that prints
# figures of its own after the table: with --benchmark_format=json standard
# output is one JSON document and nothing else (the program's own figures go
# to standard error), and with --benchmark_color=false nothing the program
# prints holds an escape code.
#
# FILTER picks one cheap benchmark of PROGRAM, which runs for a moment only;
# FIGURE is a text of the program's own figures printed after the table.
set -euo pipefail
source "$(dirname "$0")/../scripts/usage.inc"
[ $# -eq 0 ] || check_option "$1"
[ $# -eq 3 ] || usage_error "three arguments wanted"
program=$1
filter=$2
figure=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
quick=(--benchmark_filter="$filter" --benchmark_min_time=0.001)

"$program" "${quick[@]}" --benchmark_format=json >"$out/json" 2>"$out/json.err"
if ! python3 -m json.tool "$out/json" >/dev/null 2>"$out/json.why"; then
  echo "FAIL: --benchmark_format=json: standard output is not JSON ($(head -n 1 "$out/json.why")); it begins:" >&2
  head -n 5 "$out/json" >&2
  failed=1
elif ! python3 -c 'import json, sys; sys.exit(0 if json.load(open(sys.argv[1]))["benchmarks"] else 1)' "$out/json"; then
  echo "FAIL: --benchmark_format=json: the JSON holds no benchmark" >&2
  failed=1
fi
if ! grep -qF "$figure" "$out/json.err"; then
  echo "FAIL: --benchmark_format=json: no \"$figure\" on standard error" >&2
  failed=1
fi

"$program" "${quick[@]}" --benchmark_color=false >"$out/plain" 2>&1
if grep -q $'\033' "$out/plain"; then
  echo "FAIL: --benchmark_color=false: the output holds escape codes:" >&2
  grep $'\033' "$out/plain" | head -n 3 | cat -v >&2
  failed=1
fi
if ! grep -q "^${filter//[\^\$]/}" "$out/plain"; then
  echo "FAIL: --benchmark_color=false: no table row for $filter:" >&2
  cat "$out/plain" >&2
  failed=1
fi
if ! grep -qF "$figure" "$out/plain"; then
  echo "FAIL: --benchmark_color=false: no \"$figure\" after the table" >&2
  failed=1
fi
exit "$failed"
