#!/usr/bin/env bash
# Usage: bench/launcher_startup.sh [REPETITIONS]      (default 15)
#
# Start-up speed of korrindemo under Xvfb: the time from the process's start
# to its main window being mapped, against the smallest FLTK program that
# opens one window (tests/e2e/programs/launcher_minimalwindow.cpp), measured
# alternately in the same run. Prints every time, the medians and their ratio.
# The clock is read by a small X client (tests/e2e/programs/launcher_maptimer.cpp)
# that spawns the program and waits for the server's MapNotify: polling with
# xdotool would cost about 25 ms a poll here, half of what is measured.
#
# KORRIN_BINARY_DIR (default build) and KORRIN_PACKAGE_DIR (default
# $KORRIN_BINARY_DIR/package) name the build. The launcher runs with OpenAL
# Soft's silent device (ALSOFT_DRIVERS=null) and an installed drive C, so it
# starts no installer and shows no message.
set -euo pipefail
source "$(dirname "$0")/../scripts/usage.inc"
[ $# -eq 0 ] || check_option "$1"
[ $# -le 1 ] || usage_error "one number of repetitions at most"
[[ ${1:-15} =~ ^[1-9][0-9]*$ ]] || usage_error "the repetitions are a number from 1 up, not \"$1\""
cd "$(dirname "$0")/.."
source bench/launcher_bench.inc
run_under_own_xvfb "$@"

reps=${1:-15}
minimal="$binary_dir/tests/e2e_launcher_minimalwindow"
timer="$binary_dir/tests/e2e_launcher_maptimer"
launcher="$package/korrindemo"
require_package_programs korrindemo
require_test_programs e2e_launcher_minimalwindow e2e_launcher_maptimer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KORRIN_DRIVE_C="$work/drive_c"
mkdir -p "$KORRIN_DRIVE_C/Program Files/korrindemo"
export ALSOFT_DRIVERS=null

# Prints the microseconds from a program's start to the mapping of its window
# of the class (the X server's MapNotify, seen by e2e_launcher_maptimer).
time_to_map() {  # class, program
  "$timer" "$@"
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print int((a[NR/2]+a[NR/2+1])/2)}'; }

# One warm-up of each, so that both start from the file cache.
time_to_map Minimal "$minimal" >/dev/null
time_to_map Main "$launcher" >/dev/null

: >"$work/minimal"
: >"$work/launcher"
for i in $(seq 1 "$reps"); do
  m=$(time_to_map Minimal "$minimal")
  l=$(time_to_map Main "$launcher")
  echo "$m" >>"$work/minimal"
  echo "$l" >>"$work/launcher"
  printf 'run %2d: minimal FLTK window %6d us   korrindemo %6d us\n' "$i" "$m" "$l"
done
m_med=$(median <"$work/minimal")
l_med=$(median <"$work/launcher")
printf 'median: minimal FLTK window %d us, korrindemo %d us, ratio %s\n' \
  "$m_med" "$l_med" "$(awk -v l="$l_med" -v m="$m_med" 'BEGIN {printf "%.2f", l / m}')"
