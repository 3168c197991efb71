#!/usr/bin/env bash
# A close request to KEST_W95's window (WM_DELETE_WINDOW, as a window
# manager's close button sends it) ends the run through WM_DESTROY with
# status 0; the benchmark texture was never freed, so standard error carries
# exactly the three lines of the leak report for it. A second other key ends
# the run from the diagnostics page without any leak.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

program="${KORRIN_PACKAGE_DIR:?}/demo3/KEST_W95"
closer="${KORRIN_BINARY_DIR:?}/tests/e2e_perftest_sdlcheck"
source "$(dirname "$0")/kest_sdl_common.inc"

cd "$work"
# --- 1. the close request
"$program" debug >"$work/log" 2>"$work/err" &
pid=$!
win=$(await_window)
sleep 0.3
"$closer" close "$win"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "exit status $status after the close request"
mapfile -t lines <"$work/err"
[ "${#lines[@]}" = 3 ] || fail "standard error has ${#lines[@]} lines: $(cat "$work/err")"
[ "${lines[0]}" = "Unfreed memory found..." ] || fail "line 1: ${lines[0]}"
[[ "${lines[1]}" =~ ^Memory\ block\ size\ 65536\ at\ [0-9A-F]+$ ]] || fail "line 2: ${lines[1]}"
[ "${lines[2]}" = "  from MemAlloc in optperf at line 98" ] || fail "line 3: ${lines[2]}"
[ -s "$work/log" ] && fail "standard output: $(cat "$work/log")"
[ -e debug.err ] && fail "debug.err left behind"

# --- 2. two other keys: the diagnostics page, then the end, with no leak
"$program" debug >"$work/log" 2>"$work/err" &
pid=$!
win=$(await_window)
xdotool windowfocus --sync "$win"
sleep 0.2
xdotool key F1
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "the first other key ended the program"
xdotool key b
expect_clean_end "the second other key"
echo "kest_prog_close: all checks passed"
