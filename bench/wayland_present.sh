#!/usr/bin/env bash
# Usage: bench/wayland_present.sh [WIDTHxHEIGHT [SCALE]]
#
# Does KEST_W95 keep its pace on a Wayland desktop? Starts a headless sway of
# its own (tests/e2e/wayland.inc; as root the compositor runs as nobody) with
# one output of the size (1280x1024 by default) and scale (1 by default), and
# runs the frame benchmark's full-screen part (bench_perftest_frame,
# BM_FullScreenSdl: whole results frames, and the presentation of one alone)
# on SDL's Wayland driver and on X through the desktop's Xwayland, in the same
# session, the two taking turns so that a burst of load on the machine falls
# on both alike.
#
#   ROUNDS=5                      turns each driver takes
#   KORRIN_BINARY_DIR=build       the build with bench_perftest_frame
#
# Output: per driver the results frames per second of each turn and their
# median, then the median presentation time, and Wayland's frames a second
# as a share of X's (the target is at least 0.8).
set -euo pipefail
source "$(dirname "$0")/../scripts/usage.inc"
for argument in "$@"; do check_option "$argument"; done
[ $# -le 2 ] || usage_error "a size and a scale at most"
cd "$(dirname "$0")/.."
mode=${1:-1280x1024}
scale=${2:-1}
[[ $mode =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || usage_error "the size is WIDTHxHEIGHT, not $mode"
[[ $scale =~ ^[1-9]$ ]] || usage_error "the scale is a whole number from 1 to 9, not $scale"
rounds=${ROUNDS:-5}
bench=${KORRIN_BINARY_DIR:-build}/bench/bench_perftest_frame
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first (scripts/build.sh)" >&2; exit 1; }
for tool in sway wtype grim xhost; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done

source tests/e2e/wayland.inc
out=$(mktemp -d)
trap 'stop_sway; rm -rf "$out"' EXIT
unset DISPLAY SDL_VIDEODRIVER
start_sway "$mode" "$scale"

turn() {  # driver: prints "frames-per-second present-us"
  local line
  if [ "$1" = wayland ]; then
    SDL_VIDEODRIVER=wayland "$bench" --benchmark_filter='^BM_FullScreenSdl/' >"$out/log" 2>&1
  else
    DISPLAY=$xwayland_display "$bench" --benchmark_filter='^BM_FullScreenSdl/' >"$out/log" 2>&1
  fi
  line=$(grep '^Full screen on SDL2 ' "$out/log") || { cat "$out/log" >&2; exit 1; }
  grep -q "^Full screen on SDL2 $1:" <<<"$line" || { echo "not SDL's $1 driver: $line" >&2; exit 1; }
  sed -E 's/.*: ([0-9.]+) results frames per second.*PresentFrame ([0-9.]+) us.*/\1 \2/' <<<"$line"
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "sway headless, output $mode at scale $scale, $rounds turns each"
: >"$out/wayland"
: >"$out/x11"
for _ in $(seq 1 "$rounds"); do
  for driver in wayland x11; do
    turn "$driver" >>"$out/$driver"
  done
done
for driver in wayland x11; do
  printf '%-8s frames a second: %s; median %s; PresentFrame median %s us\n' "$driver" \
    "$(cut -d' ' -f1 "$out/$driver" | tr '\n' ' ')" \
    "$(cut -d' ' -f1 "$out/$driver" | median)" "$(cut -d' ' -f2 "$out/$driver" | median)"
done
awk -v w="$(cut -d' ' -f1 "$out/wayland" | median)" -v x="$(cut -d' ' -f1 "$out/x11" | median)" \
  'BEGIN {printf "Wayland / X through Xwayland: %.2f\n", w / x}'
