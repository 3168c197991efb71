#!/usr/bin/env bash
# Usage: bench/sound_recovery.sh [RUNS]      (default 10 runs of each)
#
# How soon Demo3's sound is heard again when its output goes, through a real
# sound server (PipeWire, WirePlumber and PipeWire's PulseAudio server, in a
# session of their own: tests/e2e/sound_server.inc), under the script's own
# Xvfb. The launcher plays the hardware "4" set of Demo3. Two figures, each
# the median (and the least and most) of RUNS runs:
#   removal   the output that plays (a null sink) is removed while another is
#             there: from the removal to the first 100 ms heard on the output
#             that is the default then;
#   return    the sound server is ended, and started again a second later
#             with a new output as its default: from the moment that output
#             is there (the server answers, the sink is made and set as the
#             default) to the first 100 ms heard on it.
# Then the launcher's wakeups a second (context switches of all its threads)
# while the server is away, over 5 seconds: with the sounds still meant to
# play (the launcher retries), and after they were stopped (it should sleep).
# "Heard" is a level above 0.002 of full scale in the output's recorded
# monitor; the recording starts before the event, and the times are taken
# from the clock around it (a few tens of milliseconds of slack).
#
# KORRIN_BINARY_DIR (default build) and KORRIN_PACKAGE_DIR (default
# $KORRIN_BINARY_DIR/package) name the build. Note the machine's load
# (uptime) beside the figures.
set -euo pipefail
source "$(dirname "$0")/../scripts/usage.inc"
[ $# -eq 0 ] || check_option "$1"
[ $# -le 1 ] || usage_error "one number of runs at most"
[[ ${1:-10} =~ ^[1-9][0-9]*$ ]] || usage_error "the runs are a number from 1 up, not \"$1\""
cd "$(dirname "$0")/.."
source bench/launcher_bench.inc
run_under_own_xvfb "$@"

runs=${1:-10}
require_package_programs korrindemo
require_test_programs e2e_launcher_levels
levels="$binary_dir/tests/e2e_launcher_levels"
for tool in xdotool pipewire wireplumber pipewire-pulse pactl parecord dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "no $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done

source tests/e2e/sound_server.inc
work=$(mktemp -d)
launcher=""
cleanup() {
  [ -z "$launcher" ] || kill "$launcher" 2>/dev/null || true
  [ -z "${recording_pid:-}" ] || kill "$recording_pid" 2>/dev/null || true
  sound_server_stop
  rm -rf "$work"
}
trap cleanup EXIT
sound_server_start "$work" >/dev/null || exit 1

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The first heard window's start in a recording, in ms, or nothing.
first_heard() { "$levels" "$1" | awk '($2 > 0.002 || $3 > 0.002) {print $1; exit}'; }
# Median, least and most of numbers, one a line.
summary() {
  sort -n | awk '{v[NR] = $1} END {
    if (NR == 0) {print "no run heard"; exit}
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %d ms (least %d, most %d, %d runs)\n", m, v[1], v[NR], NR}'
}

# Records a sink from before an event (a command) until seconds after it;
# prints the time from the event to the first sound heard, or "none".
time_to_sound() {  # sink, seconds after, command...
  local sink=$1 after=$2
  shift 2
  local out="$work/rec.raw" started event heard
  rm -f "$out"
  started=$(now_ms)
  start_recording "$sink" "$out"
  sleep 0.3
  event=$(now_ms)
  "$@"
  sleep "$after"
  stop_recording
  heard=$(first_heard "$out")
  if [ -z "$heard" ] || [ $((started + heard)) -lt "$event" ]; then
    # Heard before the event only, or not at all: look after the event.
    heard=$("$levels" "$out" | awk -v from=$((event - started)) \
      '$1 >= from && ($2 > 0.002 || $3 > 0.002) {print $1; exit}')
  fi
  if [ -z "$heard" ]; then echo none; else echo $((started + heard - event)); fi
}

sink_module() { pactl list short modules | awk -v n="sink_name=$1" '/module-null-sink/ && index($0, n) {print $1}'; }

sound_sink bench_0 "Bench 0" >/dev/null
pactl set-default-sink bench_0
KORRIN_DRIVE_C="$work/drive_c" "$package/korrindemo" >"$work/log" 2>&1 &
launcher=$!
mkdir -p "$work/drive_c/Program Files/korrindemo"
window() { xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null | head -n 1; }
for _ in $(seq 1 100); do [ -n "$(window Main)" ] && break; sleep 0.1; done
press() {  # window, x, y
  local x y
  eval "$(xdotool getwindowgeometry --shell "$(window "$1")")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
  sleep 0.3
}
press Main 283 209  # Run Demo3
for _ in $(seq 1 100); do [ -n "$(window Demo3)" ] && break; sleep 0.1; done
press Demo3 406 96  # the hardware "4"
sleep 1

# --- Removal: each run removes the playing output; the next one takes over.
removal="$work/removal"
: >"$removal"
current=bench_0
for i in $(seq 1 "$runs"); do
  next="bench_$i"
  sound_sink "$next" "Bench $i" >/dev/null
  module=$(sink_module "$current")
  t=$(time_to_sound "$next" 3 pactl unload-module "$module")
  [ "$t" = none ] || echo "$t" >>"$removal"
  current=$next
done

# --- Return: the server ends and comes back with a new output.
back="$work/back"
: >"$back"
serve_again() {  # sink name
  sound_server_up >/dev/null
  sound_sink "$1" "$1" >/dev/null
  pactl set-default-sink "$1"
  answered=$(now_ms)
}
for i in $(seq 1 "$runs"); do
  sound_server_down
  sleep 1
  # The recording needs the server: the clock starts when it answers.
  serve_again "back_$i"
  out="$work/rec.raw"
  rm -f "$out"
  started=$(now_ms)
  start_recording "back_$i" "$out"
  sleep 5
  stop_recording
  heard=$(first_heard "$out")
  [ -z "$heard" ] || echo $((started + heard - answered)) >>"$back"
done

# --- Wakeups while the server is away.
switches() {  # pid: context switches of all its threads so far
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches:/ {n += $2} END {print n + 0}'
}
wakeups_per_second() {  # over 5 seconds
  local before after
  before=$(switches "$launcher")
  sleep 5
  after=$(switches "$launcher")
  echo $(((after - before) / 5))
}
sound_server_down
sleep 1
away_playing=$(wakeups_per_second)
press Demo3 406 96  # the hardware "4" again: its set stops
sleep 1
away_stopped=$(wakeups_per_second)
sound_server_up >/dev/null

kill -0 "$launcher" 2>/dev/null || { echo "the launcher ended" >&2; exit 1; }
echo "sound heard again, through PipeWire $(pipewire --version | awk '/Linked with/ {print $NF}'):"
echo "  after the output was removed:       $(summary <"$removal")"
echo "  after the sound server came back:   $(summary <"$back")"
echo "  wakeups a second while the server is away: $away_playing with the sounds meant to play, $away_stopped once stopped"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
