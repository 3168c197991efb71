#!/usr/bin/env bash
# Usage: bench/raster_placement.sh ["FLAGS_A" ["FLAGS_B"]]
#        bench/raster_placement.sh --compare PROGRAM_A PROGRAM_B
#
# Does the texture mapper's speed depend on where the linker puts its code?
#
# Configures two build trees that differ only in extra compiler flags for the
# whole tree (by default none, and -falign-functions=64, which moves every
# routine to another place in the program), builds the raster benchmark
# (bench_perftest_raster) in each, and times the benchmark scene's frame in
# both, the two programs taking turns so that a burst of load on the machine
# falls on both alike. Not part of CI: it builds two trees and runs for a few
# minutes.
#
#   FLAGS_A, FLAGS_B  the two builds' CMAKE_CXX_FLAGS ("" and
#                     "-falign-functions=64" when left out); they may
#                     begin with "-", but not with "--"
#   --compare         time two bench_perftest_raster programs already built
#                     (say one kept from before a change) instead
#   ROUNDS=7          turns each program takes
#   REPS=5            repetitions per turn; a turn's figure is their median
#   CPU=2             the core both programs are pinned to (CPU= for none)
#   JOBS=3            parallel jobs of the builds
#   BUILD_PREFIX=build-placement   the trees are <prefix>-a and <prefix>-b
#
# Output: where each program has the span routine of the benchmark scene
# (TexSpan32P6 and the core it runs; different addresses show that the code
# did move), then per tuning (ppro:0 is the Pentium set, ppro:1 the Pentium
# Pro set) each program's microseconds per frame as the minimum and the
# median over the turns, and b/a, the ratio of the minimums and of the
# medians. Ratios within 0.97 to 1.03 mean the speed does not hang on the
# placement. Load from other programs only ever adds time, so the minimums
# are the steadier figures; a gap between minimum and median of more than a
# few percent means the machine was busy, and the medians' ratio is then no
# better than that gap. `--compare P P` (one program against itself) shows
# how far apart the figures of identical code come out on this machine.
set -euo pipefail
source "$(dirname "$0")/../scripts/usage.inc"
case ${1-} in
  -h | --help) check_option "$1" ;;
  --compare) ;;
  --*) usage_error "unknown option $1" ;;
  *) [ $# -le 2 ] || usage_error "two sets of flags at most" ;;
esac
if [ "${1-}" = "--compare" ] && [ $# -eq 3 ]; then
  set -- --compare "$(realpath "$2")" "$(realpath "$3")"
fi
cd "$(dirname "$0")/.."

flags_a=${1-}
flags_b=${2--falign-functions=64}
rounds=${ROUNDS:-7}
reps=${REPS:-5}
cpu=${CPU-2}
jobs=${JOBS:-3}
prefix=${BUILD_PREFIX:-build-placement}

pin=()
if [ -n "$cpu" ] && command -v taskset >/dev/null 2>&1; then
  pin=(taskset -c "$cpu")
fi

build() {
  local dir=$1 flags=$2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORRIN_TESTS=OFF -DKORRIN_BENCH=ON \
    "-DCMAKE_CXX_FLAGS=$flags" >/dev/null
  cmake --build "$dir" -j"$jobs" --target bench_perftest_raster >/dev/null
}

placement() {
  local label=$1 bin=$2
  nm -C "$bin" | awk -v label="$label" '
    / TexSpan32P6\(\)$/ || /Span32Core<\(texel::Mode\)0, false>\(\)$/ {
      addr = 0
      for (i = 1; i <= length($1); ++i)
        addr = addr * 16 + index("0123456789abcdef", substr($1, i, 1)) - 1
      name = $0
      sub(/^[0-9a-f]+ [A-Za-z] /, "", name)
      printf "  %s: %s at 0x%s (mod 64 = %d)\n", label, name, $1, addr % 64
    }'
}

# One turn: the median frame time of each tuning, "ppro0 ppro1" in microseconds.
turn() {
  local bin=$1 out
  out=$(mktemp)
  "${pin[@]}" "$bin" --benchmark_filter='^BM_SceneFrame/' --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_out="$out" --benchmark_out_format=csv \
    >/dev/null 2>&1
  # With one repetition there is no median row, only the run itself.
  awk -F, '
    $1 == "\"BM_SceneFrame/ppro:0_median\"" || ($1 == "\"BM_SceneFrame/ppro:0\"" && p0 == "") { p0 = $3 }
    $1 == "\"BM_SceneFrame/ppro:1_median\"" || ($1 == "\"BM_SceneFrame/ppro:1\"" && p1 == "") { p1 = $3 }
    END { if (p0 == "" || p1 == "") exit 1; print p0, p1 }' "$out" || {
    echo "no frame times from $bin" >&2
    rm -f "$out"
    return 1
  }
  rm -f "$out"
}

if [ "${1-}" = "--compare" ]; then
  if [ $# -ne 3 ] || [ ! -x "$2" ] || [ ! -x "$3" ]; then
    usage_error "--compare takes two built bench_perftest_raster programs"
  fi
  bin_a=$2
  bin_b=$3
else
  echo "building a: CMAKE_CXX_FLAGS='$flags_a' in $prefix-a"
  build "$prefix-a" "$flags_a"
  echo "building b: CMAKE_CXX_FLAGS='$flags_b' in $prefix-b"
  build "$prefix-b" "$flags_b"
  bin_a=$prefix-a/bench/bench_perftest_raster
  bin_b=$prefix-b/bench/bench_perftest_raster
fi
placement a "$bin_a"
placement b "$bin_b"

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((r = 1; r <= rounds; ++r)); do
  times_a=$(turn "$bin_a")
  times_b=$(turn "$bin_b")
  echo "a $times_a" >>"$results"
  echo "b $times_b" >>"$results"
  echo "  turn $r of $rounds done" >&2
done

# Minimum and median of one column for one build.
stats() {
  local build=$1 column=$2
  awk -v b="$build" -v c="$column" '$1 == b { print $c }' "$results" | sort -g |
    awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f %.1f\n", v[1], m }'
}

echo
echo "frame time in us over $rounds turns of $reps repetitions (min / median)"
for column in 2 3; do
  read -r min_a med_a < <(stats a "$column")
  read -r min_b med_b < <(stats b "$column")
  ratios=$(awk -v a="$min_a" -v b="$min_b" -v ma="$med_a" -v mb="$med_b" 'BEGIN { printf "%.3f / %.3f", b / a, mb / ma }')
  printf "  ppro:%d  a %7.1f / %7.1f   b %7.1f / %7.1f   b/a %s\n" $((column - 2)) \
    "$min_a" "$med_a" "$min_b" "$med_b" "$ratios"
done
