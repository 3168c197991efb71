#!/usr/bin/env bash
# Usage: bench/launcher_clip_hostile.sh [SECONDS [PADDING_MIB [KINDS]]]
#                                        (default 12, 512, every kind)
#
# The launcher playing damaged clips under Xvfb. For each clip (the
# package's "oskaro3.avi", from our own writer, and Video-1, Cinepak and raw
# clips that the ffmpeg command writes) and each kind of damage that
# tests/e2e/programs/launcher_clipdamage.cpp makes (see tools/common/avi_edit.h;
# "plain" is the clip itself and "padded" the clip followed by zeros), the
# damaged clip, padded with zeros to PADDING_MIB (sparse), takes the place of
# "oskaro3.avi" in a copy of the package; the launcher opens the comparison
# grid, switches to clips and plays it (cell K3) for SECONDS. KINDS (a list
# separated by blanks) picks some of the kinds. One line each:
#
#   clip  kind  longest answer in ms  peak memory in MB  MB read
#
# - the longest answer: the longest time the window took to redraw a pixel
#   after an Expose was sent to it (one every 20 ms, the next after the
#   last was answered): how long its thread stayed out of its event wait;
# - the peak memory: the launcher's VmHWM at the end, its whole life's peak;
# - read: the bytes the launcher read (rchar of /proc/PID/io) from the click
#   on K3 to the end of play.
#
# KORRIN_BINARY_DIR (default build) and KORRIN_PACKAGE_DIR (default
# $KORRIN_BINARY_DIR/package) name the build; the watcher and the damage
# maker come from the binary folder's tests. The launcher runs with OpenAL
# Soft's silent device.
set -euo pipefail
source "$(dirname "$0")/../scripts/usage.inc"
[ $# -eq 0 ] || check_option "$1"
[ $# -le 3 ] || usage_error "three arguments at most"
[[ ${1:-12} =~ ^[1-9][0-9]*$ ]] || usage_error "the seconds are a number from 1 up, not \"$1\""
[[ ${2:-512} =~ ^[0-9]+$ ]] || usage_error "the padding is a number of MiB, not \"$2\""
cd "$(dirname "$0")/.."
source bench/launcher_bench.inc
run_under_own_xvfb "$@"

seconds=${1:-12}
padding=${2:-512}
kinds=${3:-plain padded index-into-padding index-past-end count-1000 riff-0 riff-max avix-300 chunk-1g chunk-2g}
watcher="$binary_dir/tests/e2e_launcher_redraws"
damager="$binary_dir/tests/e2e_launcher_clipdamage"
require_package_programs korrindemo
require_test_programs e2e_launcher_redraws e2e_launcher_clipdamage
command -v ffmpeg >/dev/null || { echo "the ffmpeg command is not installed" >&2; exit 1; }

work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
app="$work/app"
cp -r "$package" "$app"
export KORRIN_DRIVE_C="$work/drive_c"
mkdir -p "$KORRIN_DRIVE_C/Program Files/korrindemo"
export ALSOFT_DRIVERS=null

cp "$package/Demo1/oskaro3.avi" "$work/ours.avi"
make_clip() {  # name, ffmpeg encoder arguments
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=324x244:rate=12 -frames:v 36 $2 "$work/$1.avi"
}
make_clip video1 "-c:v msvideo1"
make_clip cinepak "-c:v cinepak"
make_clip raw "-c:v rawvideo -pix_fmt bgr24"

window_of() { xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null | head -n 1; }
await_window() {
  for _ in $(seq 1 200); do
    local w
    w=$(window_of "$1")
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.05
  done
  echo "no $1 window" >&2
  return 1
}
click() {  # window, x, y
  read -r x y < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
  xdotool mousemove "$((x + $2))" "$((y + $3))" click 1
}
field() { awk -v k="$2" '$1 == k {print $2}' "$1"; }

printf '%-8s %-19s %10s %10s %10s\n' clip kind "answer ms" "peak MB" "read MB"
for clip in ours video1 cinepak raw; do
  for kind in $kinds; do
    target="$app/Demo1/oskaro3.avi"
    rm -f "$target"
    case $kind in
      plain) cp "$work/$clip.avi" "$target" ;;
      padded) cp "$work/$clip.avi" "$target" && truncate -s "${padding}M" "$target" ;;
      *) "$damager" "$work/$clip.avi" "$kind" "$target" "$padding" ;;
    esac
    "$app/korrindemo" >"$work/log" 2>&1 &
    pid=$!
    main=$(await_window Main)
    xdotool windowfocus --sync "$main"
    xdotool key alt+1
    demo=$(await_window Demo1)
    xdotool windowfocus --sync "$demo"
    sleep 0.3
    click "$demo" 280 388
    sleep 0.5
    before=$(field /proc/$pid/io rchar:)
    "$watcher" answers "$demo" "$seconds" >"$work/answers" &
    watching=$!
    click "$demo" 192 170
    wait "$watching"
    after=$(field /proc/$pid/io rchar:)
    peak=$(field /proc/$pid/status VmHWM:)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
    longest=$(sed -E 's/.*after ([0-9]+) ms/\1/' "$work/answers")
    awk -v c="$clip" -v k="$kind" -v l="$longest" -v p="$peak" -v r="$((after - before))" \
      'BEGIN {printf "%-8s %-19s %10s %10.1f %10.1f\n", c, k, l, p / 1024, r / 1048576}'
    rm -f "$target"
  done
done
