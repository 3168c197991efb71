#!/usr/bin/env bash
# The keyboard of KEST_W95 in its debug window, pressed with xdotool: P
# freezes the results page, 0 lets it run again, another key opens the
# diagnostics page, Esc ends the run with status 0, no "debug.err" and no
# leak report.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

program="${KORRIN_PACKAGE_DIR:?}/demo3/KEST_W95"
check="${KORRIN_BINARY_DIR:?}/tests/e2e_perftest_shotcheck"
artifacts="$KORRIN_BINARY_DIR/e2e-artifacts"
mkdir -p "$artifacts"
source "$(dirname "$0")/kest_sdl_common.inc"

same() {  # two artifacts, 0 when every pixel is equal
  local differ
  differ=$(compare -metric AE "$artifacts/$1.png" "$artifacts/$2.png" "$work/diff.png" 2>&1 >/dev/null || true)
  [ "$differ" = "0" ]
}

cd "$work"
"$program" debug >"$work/log" 2>"$work/err" &
pid=$!
win=$(await_window)
xdotool windowfocus --sync "$win"
sleep 0.3
shot results kest_prog_keys_running1
sleep 0.3
shot results kest_prog_keys_running2
same kest_prog_keys_running1 kest_prog_keys_running2 && fail "the running page does not move"

xdotool key p
sleep 0.3
shot results kest_prog_keys_paused1
sleep 0.5
shot results kest_prog_keys_paused2
same kest_prog_keys_paused1 kest_prog_keys_paused2 || fail "P did not freeze the page"

xdotool key 0
sleep 0.3
shot results kest_prog_keys_resumed1
sleep 0.3
shot results kest_prog_keys_resumed2
same kest_prog_keys_resumed1 kest_prog_keys_resumed2 && fail "0 did not let the page run again"

xdotool key a
sleep 0.3
shot diagnostics kest_prog_keys_diagnostics
kill -0 "$pid" 2>/dev/null || fail "the first other key ended the program"

xdotool key Escape
expect_clean_end Esc
echo "kest_prog_keys: all checks passed"
