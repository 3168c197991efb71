#!/usr/bin/env bash
# Demo4's "Click to Play Demo" (Enter) pressed again and again while a loop
# swaps what it starts with a symbolic link out of the package, as anyone who
# may write to a copy of the package folder can (renameat2 with
# RENAME_EXCHANGE, by e2e_launcher_exchange): first the program
# "demo4/daruzad" with a link to an outside program, then the folder "demo4"
# itself, the launcher's current folder, with a link to an outside folder
# holding a "daruzad" of its own. A press starts the package's daruzad or
# nothing, never the outside one; once the loop stops, a press starts the
# package's daruzad again.
# Usage: korrindemo_swapped_links.sh [PRESSES] (per case, 300 by default)
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_swapped_links
source "$(dirname "$0")/korrindemo_common.inc"

presses=${1:-300}
exchange="$binary_dir/tests/e2e_launcher_exchange"
[ -x "$exchange" ] || fail "no $exchange"
copy_installed_package

# Each daruzad adds a line to its own log when it runs.
inside="$work/inside"
outside="$work/outside-runs"
marker() {  # program, log
  mkdir -p "$(dirname "$1")"
  printf '#!/bin/sh\necho started >>"%s"\n' "$2" >"$1"
  chmod +x "$1"
}
marker "$app/demo4/daruzad" "$inside"
marker "$work/outside/daruzad" "$outside"
ln -s "$work/outside/daruzad" "$app/demo4/swap"
ln -s "$work/outside" "$app/swap4"
lines() { if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi; }
starts() { echo $(($(lines "$inside") + $(lines "$outside"))); }

cd "$work"
ALSOFT_DRIVERS=null "$app/korrindemo" >"$work/log" 2>&1 &
pid=$!
enter Main "" 566 427
click 283 273
enter Demo4 Main 566 427

# Waits until no program has started for two seconds: the launcher has
# handled every press sent.
settle() {
  local last=-1
  for _ in $(seq 1 300); do
    [ "$(starts)" = "$last" ] && return 0
    last=$(starts)
    sleep 2
  done
  fail "programs kept starting"
}

race() {  # what, name, the link it is exchanged with
  rm -f "$inside" "$outside"
  "$exchange" "$2" "$3" >"$work/exchanges" &
  local swapper=$!
  xdotool key --delay 10 --repeat "$presses" Return
  settle
  kill -TERM "$swapper"
  wait "$swapper" || fail "$1: the names were not put back"
  local package_runs outside_runs
  package_runs=$(lines "$inside")
  outside_runs=$(lines "$outside")
  echo "$1: $presses presses during $(cat "$work/exchanges") exchanges started the package's daruzad" \
    "$package_runs times, the outside one $outside_runs times"
  [ "$outside_runs" = 0 ] || fail "$1: $outside_runs of $presses presses started the outside program"
  [ -n "$(window_of Demo4)" ] || fail "$1: Demo4 is gone"
  xdotool key Return
  for _ in $(seq 1 200); do
    [ "$(lines "$inside")" = $((package_runs + 1)) ] && return 0
    sleep 0.05
  done
  fail "$1: with the names back, a press did not start the package's daruzad"
}

race "the program swapped" "$app/demo4/daruzad" "$app/demo4/swap"
race "its folder swapped" "$app/demo4" "$app/swap4"

click 524 388
await_end
echo "korrindemo_swapped_links: ok"
