#!/usr/bin/env bash
# Every way out of KEST_W95's full screen, run again and again: a rare fault
# on the way out (an X error that ended the test with status 1 once in a few
# runs) shows only in numbers. The ways and what each leaves:
#   esc    Esc                                   status 0, nothing on standard error
#   keys   a key (the diagnostics page), then b  status 0, nothing on standard error
#   close  the window manager's close request    status 0, the memory report
#   term, int, hup  SIGTERM, SIGINT, SIGHUP      status 0, the memory report
# (the close request and the signals end the test through WM_CLOSE, which
# leaves the benchmark texture unfreed: the report's three lines). After each
# run the window is gone, the keyboard and the pointer are free and no
# "debug.err" is left. Each way runs KORRIN_WAYSOUT_RUNS times (50 by
# default) on an X server of its own, the ways side by side; the runs take
# turns between the full screen and the window of "KEST_W95 debug".
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

program="${KORRIN_PACKAGE_DIR:?}/demo3/KEST_W95"
closer="${KORRIN_BINARY_DIR:?}/tests/e2e_perftest_sdlcheck"
grabcheck="$KORRIN_BINARY_DIR/tests/e2e_perftest_grabcheck"
runs=${KORRIN_WAYSOUT_RUNS:-50}
ways=(esc keys close term int hup)
source "$(dirname "$0")/kest_sdl_common.inc"

if [ "${1:-}" != --way ]; then
  for tool in "$program" "$closer" "$grabcheck"; do [ -x "$tool" ] || fail "no $tool"; done
  pids=()
  for way in "${ways[@]}"; do
    bash "${KORRIN_SOURCE_DIR:?}/scripts/with-xvfb.sh" bash "$0" --way "$way" >"$work/$way.out" 2>&1 &
    pids+=("$!")
  done
  failed=()
  for i in "${!ways[@]}"; do
    wait "${pids[$i]}" || failed+=("${ways[$i]}")
    cat "$work/${ways[$i]}.out"
  done
  [ "${#failed[@]}" = 0 ] || fail "ways out that failed: ${failed[*]}"
  echo "kest_prog_waysout: all checks passed ($runs runs of each of: ${ways[*]})"
  exit 0
fi

way=$2
# A background job of a script starts with SIGINT ignored, and SDL leaves an
# ignored signal alone: the test is started with SIGINT as a terminal gives it.
start() {  # the program's arguments
  python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execv(sys.argv[1], sys.argv[1:])' \
    "$program" "$@" >"$work/log" 2>"$work/err" &
  pid=$!
}

expect_report() {  # what ended it
  mapfile -t lines <"$work/err"
  [ "${#lines[@]}" = 3 ] && [ "${lines[0]}" = "Unfreed memory found..." ] &&
    [[ "${lines[1]}" =~ ^Memory\ block\ size\ 65536\ at\ [0-9A-F]+$ ]] &&
    [ "${lines[2]}" = "  from MemAlloc in optperf at line 98" ] ||
    fail "$1: standard error is not the memory report: $(cat "$work/err")"
}

cd "$work"
read -r screen_before < <(xdpyinfo | awk '/dimensions:/ {print $2}')
for run in $(seq 1 "$runs"); do
  if [ $((run % 2)) = 1 ]; then
    what="$way, run $run (window)"
    start debug
  else
    what="$way, run $run (full screen)"
    start
  fi
  win=$(await_window)
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  sleep 0.3
  case "$way" in
    esc) xdotool key Escape ;;
    keys)
      xdotool key F1
      sleep 0.3
      kill -0 "$pid" 2>/dev/null || fail "$what: the first key ended the test"
      xdotool key b
      ;;
    close) "$closer" close "$win" ;;
    term) kill -TERM "$pid" ;;
    int) kill -INT "$pid" ;;
    hup) kill -HUP "$pid" ;;
    *) fail "unknown way out $way" ;;
  esac
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "$what: exit status $status: $(cat "$work/err")"
  case "$way" in
    esc | keys) if [ -s "$work/err" ]; then fail "$what: standard error: $(cat "$work/err")"; fi ;;
    *) expect_report "$what" ;;
  esac
  if [ -e debug.err ]; then fail "$what: debug.err left behind"; fi
  await_no_window
  "$grabcheck" >"$work/grab" || fail "$what: after the end: $(cat "$work/grab")"
  [ "$(xdpyinfo | awk '/dimensions:/ {print $2}')" = "$screen_before" ] || fail "$what: the screen's size changed"
done
echo "$way: $runs runs passed"
