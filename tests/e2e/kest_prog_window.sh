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

screen_size() { xdpyinfo | awk '/dimensions:/ {print $2}' | tr x ' '; }

# shot <page> <name>: a screenshot, kept as an artifact and checked.
shot() {
  local png="$artifacts/$2.png"
  import -window root "$png"
  convert "$png" -depth 8 "rgb:$work/shot.rgb"
  read -r sw sh <<<"$(screen_size)"
  "$check" "$1" "$work/shot.rgb" "$sw" "$sh" || fail "$2: the screenshot is not the $1 page"
}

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
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "exit status $status"
[ -s "$work/err" ] && fail "standard error: $(cat "$work/err")"
[ -s "$work/log" ] && fail "standard output: $(cat "$work/log")"
[ -e debug.err ] && fail "debug.err left behind"
echo "kest_prog_window: all checks passed"
