#!/usr/bin/env bash
# KEST_W95 in its debug window: the plain 640 x 480 window at (0, 0) shows
# the results page at (20, 60) in the palette's colours with a black border
# (logo and reference bars checked pixel for pixel); Esc ends the run with
# status 0, no "debug.err" and nothing on standard error.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

program="${KORRIN_PACKAGE_DIR:?}/demo3/KEST_W95"
check="${KORRIN_BINARY_DIR:?}/tests/e2e_perftest_shotcheck"
artifacts="$KORRIN_BINARY_DIR/e2e-artifacts"
mkdir -p "$artifacts"
source "$(dirname "$0")/kest_sdl_common.inc"

cd "$work"
echo "an earlier run" > debug.err
"$program" debug >"$work/log" 2>"$work/err" &
pid=$!
win=$(await_window)
read -r x y w h <<<"$(geometry "$win")"
[ "$x $y $w $h" = "0 0 640 480" ] || fail "window at $x,$y size ${w}x$h, not 0,0 640x480"
sleep 0.5
shot results kest_prog_window_results
[ -e debug.err ] && fail "the old debug.err was not deleted"

xdotool windowfocus --sync "$win"
xdotool key Escape
expect_clean_end Esc
[ -s "$work/log" ] && fail "standard output: $(cat "$work/log")"
echo "kest_prog_window: all checks passed"
