#!/usr/bin/env bash
# Usage: bench/idle_cost.sh [SECONDS]      (default 20 seconds a state)
#
# What korrindemo and KEST_W95 cost while they wait for the user, under their
# own Xvfb: the launcher is driven with xdotool into one state after another
# (the main window; the grid with a picture, then with a clip playing; the
# chart menu; Demo4; Demo5; Demo3 open, with four sounds circling, with the
# sounds stopped; the main window again), then KEST_W95 in its debug window
# (running, paused, on its diagnostics page). Each state is left to settle for
# a second, then measured for SECONDS, beside the smallest FLTK program with
# one window (tests/e2e/programs/launcher_minimalwindow.cpp), which runs the
# whole time and is measured over the same seconds, and beside the X server.
#
# Per program and state it prints:
#   CPU %      time on a processor, all threads, in % of one core;
#   wakeups/s  context switches per second, voluntary and involuntary, summed
#              over the threads. A voluntary switch is a thread going to sleep,
#              so each one is a wakeup to come: a timer, a polling loop or a
#              sound mixer shows up here even where it takes little CPU. An
#              involuntary one is a thread put off the processor with work
#              left, a busy thread on a busy machine. A program that sleeps
#              until it is needed has neither;
#   threads    the threads alive at the end.
# Both counts are read from /proc/PID/task/*/schedstat and status, sampled
# every half second (each thread's change since it was first seen, from 0
# for a thread born after the first sample): no privileges or perf needed. A
# thread that lives less than half a second between two samples is missed.
# The X server's column is its CPU %: what the program's drawing costs it.
#
# KORRIN_BINARY_DIR (default build) and KORRIN_PACKAGE_DIR (default
# $KORRIN_BINARY_DIR/package) name the build. The launcher runs with OpenAL
# Soft's silent device (ALSOFT_DRIVERS=null), an installed drive C and stand-
# ins for the outside programs; Demo4 and Demo5 need their folders in the
# package. Note the machine's load (uptime) beside the figures.
set -euo pipefail
source "$(dirname "$0")/../scripts/usage.inc"
[ $# -eq 0 ] || check_option "$1"
[ $# -le 1 ] || usage_error "one number of seconds at most"
[[ ${1:-20} =~ ^[1-9][0-9]*$ ]] || usage_error "the seconds are a number from 1 up, not \"$1\""
cd "$(dirname "$0")/.."
source bench/launcher_bench.inc
run_under_own_xvfb "$@"

seconds=${1:-20}
minimal="$binary_dir/tests/e2e_launcher_minimalwindow"
require_package_programs korrindemo demo3/KEST_W95
require_test_programs e2e_launcher_minimalwindow
for folder in demo4 demo5; do
  [ -d "$package/$folder" ] || { echo "no $package/$folder: Demo4 and Demo5 need it" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "no xdotool (scripts/deps.sh installs it)" >&2; exit 1; }

# The X server is with-xvfb.sh's other child.
xserver=$(pgrep -P "$PPID" -x Xvfb | head -n 1 || true)

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# --- Measuring

# One sample of a process: a line "tid runtime_ns switches" per thread.
sample_of() {  # pid
  awk 'FILENAME ~ /schedstat$/ {split(FILENAME, p, "/"); run[p[5]] = $1; next}
       /^(non)?voluntary_ctxt_switches:/ {split(FILENAME, p, "/"); sw[p[5]] += $2}
       END {for (t in run) print t, run[t], sw[t] + 0}' \
    /proc/"$1"/task/*/schedstat /proc/"$1"/task/*/status 2>/dev/null || true
}

# Samples the processes every half second for the given seconds; prints
# "pid cpu% wakeups/s threads" a process.
measure() {  # seconds, pid...
  local duration=$1
  shift
  local start now samples="$work/samples"
  : >"$samples"
  start=$EPOCHREALTIME
  local end
  end=$(awk -v s="$start" -v d="$duration" 'BEGIN {printf "%.6f", s + d}')
  local n=0
  while :; do
    now=$EPOCHREALTIME
    for p in "$@"; do sample_of "$p" | sed "s/^/$n $p /" >>"$samples"; done
    awk -v a="$now" -v b="$end" 'BEGIN {exit !(a >= b)}' && break
    n=$((n + 1))
    sleep 0.5
  done
  awk -v elapsed="$(awk -v a="$start" -v b="$now" 'BEGIN {print b - a}')" -v last="$n" '
    # sample pid tid runtime switches
    {
      key = $2 " " $3
      if (!(key in first)) {
        first[key] = 1
        run0[key] = $1 == 0 ? $4 : 0
        sw0[key] = $1 == 0 ? $5 : 0
      }
      run1[key] = $4
      sw1[key] = $5
      if ($1 == last) alive[$2]++
      seen[$2] = 1
    }
    END {
      for (key in first) {
        split(key, k, " ")
        run[k[1]] += run1[key] - run0[key]
        sw[k[1]] += sw1[key] - sw0[key]
      }
      for (p in seen)
        printf "%s %.3f %.1f %d\n", p, run[p] / (elapsed * 1e7), sw[p] / elapsed, alive[p] + 0
    }' "$samples"
}

# The X server's CPU % over the same seconds, from its own clock ticks.
ticks_of() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

row() { printf '%-28s %8s %10s %8s   %8s %10s %8s   %8s\n' "$@"; }
printf '%-28s %-28s   %-28s   %s\n' "" " the program" " the minimal FLTK window" "X server"
row state "CPU %" wakeups/s threads "CPU %" wakeups/s threads "CPU %"

# Measures the program and the minimal window in the state and prints a line.
state() {  # name, program pid
  sleep 1
  local x0 x1 hz
  hz=$(getconf CLK_TCK)
  x0=$([ -n "$xserver" ] && ticks_of "$xserver" || echo 0)
  measure "$seconds" "$2" "$minimal_pid" >"$work/figures"
  x1=$([ -n "$xserver" ] && ticks_of "$xserver" || echo 0)
  local program minimum
  program=$(awk -v p="$2" '$1 == p {print $2, $3, $4}' "$work/figures")
  minimum=$(awk -v p="$minimal_pid" '$1 == p {print $2, $3, $4}' "$work/figures")
  read -r pc pw pt <<<"${program:-- - -}"
  read -r mc mw mt <<<"${minimum:-- - -}"
  local xc="-"
  [ -n "$xserver" ] && xc=$(awk -v t="$((x1 - x0))" -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.2f", 100 * t / hz / s}')
  row "$1" "$pc" "$pw" "$pt" "$mc" "$mw" "$mt" "$xc"
}

# --- Driving the windows

window_of() { xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null | head -n 1 || true; }

await_window() {  # class: waits for its window, focuses it and sets ox, oy
  local w=""
  for _ in $(seq 1 200); do
    w=$(window_of "$1")
    [ -n "$w" ] && break
    sleep 0.05
  done
  [ -n "$w" ] || { echo "idle_cost.sh: the window $1 did not appear" >&2; exit 1; }
  xdotool windowfocus --sync "$w"
  read -r ox oy < <(xwininfo -id "$w" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
}

click() {  # a point of the window whose origin is ox, oy
  xdotool mousemove "$((ox + $1))" "$((oy + $2))" click 1
  sleep 0.2
  xdotool mousemove 0 0
}

# From the main window: a demo button, then its window.
open_demo() {  # y of the button, class
  click 283 "$1"
  await_window "$2"
}
back_to_main() {
  click 36 388
  await_window Main
}

# --- The programs

"$minimal" >/dev/null 2>&1 &
minimal_pid=$!
pids+=("$minimal_pid")
for _ in $(seq 1 200); do
  [ -n "$(window_of Minimal)" ] && break
  sleep 0.05
done

app="$work/app"
cp -r "$package" "$app"
export KORRIN_DRIVE_C="$work/drive_c"
mkdir -p "$KORRIN_DRIVE_C/Program Files/korrindemo"
for stand_in in "$app/demo4/daruzad" "$app/demo5/Orrin Rezezi Demo/rvdemo" "$app/demo5/Orrin Rezezi Demo/regedit"; do
  mkdir -p "$(dirname "$stand_in")"
  printf '#!/bin/sh\nexit 0\n' >"$stand_in"
  chmod +x "$stand_in"
done

(cd "$work" && ALSOFT_DRIVERS=null exec "$app/korrindemo" >"$work/korrindemo.log" 2>&1) &
launcher=$!
pids+=("$launcher")
await_window Main
sleep 1
state "main window, idle" "$launcher"

open_demo 81 Demo1
state "Demo1 grid, no clip" "$launcher"
click 280 388  # clip mode
click 192 170  # a cell: its clip plays
state "Demo1, a clip playing" "$launcher"
back_to_main

open_demo 145 Demo2
state "Demo2" "$launcher"
back_to_main
open_demo 273 Demo4
state "Demo4" "$launcher"
back_to_main
open_demo 337 Demo5
state "Demo5" "$launcher"
back_to_main

open_demo 209 Demo3
state "Demo3 open, no sound" "$launcher"
click 406 96   # the hardware "4"
click 283 244  # Start Moving
state "Demo3, 4 sounds moving" "$launcher"
click 283 244  # Stop Moving
click 406 96   # the second press stops the set
state "Demo3, sounds stopped" "$launcher"
back_to_main
state "main window after Demo3" "$launcher"
xdotool key alt+e
wait "$launcher" || true

(cd "$work" && exec "$app/demo3/KEST_W95" debug >"$work/kest.log" 2>&1) &
kest=$!
pids+=("$kest")
kest_window=""
for _ in $(seq 1 200); do
  kest_window=$(xdotool search --name '^KEST_W95$' 2>/dev/null | head -n 1 || true)
  [ -n "$kest_window" ] && break
  sleep 0.05
done
[ -n "$kest_window" ] || { echo "idle_cost.sh: no window KEST_W95" >&2; exit 1; }
xdotool windowfocus --sync "$kest_window"
state "KEST_W95 running" "$kest"
xdotool key p
state "KEST_W95 paused" "$kest"
xdotool key p
sleep 0.2
xdotool key space
state "KEST_W95 diagnostics page" "$kest"
xdotool key Escape
wait "$kest" || true
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
