#!/usr/bin/env bash
# KEST_W95 without arguments takes over a 640 x 480 screen: the results page
# fills it (the frame at (20, 60), black around it, logo and reference bars
# checked pixel for pixel), mouse movement and clicks change nothing, and Esc
# ends the run with status 0 and nothing on standard error.
# Runs under its own X server; exits 0 on success.
set -euo pipefail

# Full screen without a window manager needs a screen of the mode's size.
if [ "${KORRIN_XVFB_SCREEN:-}" != "640x480x24" ]; then
  KORRIN_XVFB_SCREEN=640x480x24 exec bash "${KORRIN_SOURCE_DIR:?}/scripts/with-xvfb.sh" bash "$0" "$@"
fi

program="${KORRIN_PACKAGE_DIR:?}/demo3/KEST_W95"
check="${KORRIN_BINARY_DIR:?}/tests/e2e_perftest_shotcheck"
artifacts="$KORRIN_BINARY_DIR/e2e-artifacts"
mkdir -p "$artifacts"
source "$(dirname "$0")/kest_sdl_common.inc"

[ "$(xdpyinfo | awk '/dimensions:/ {print $2}')" = "640x480" ] || fail "the X screen is not 640x480"

cd "$work"
"$program" >"$work/log" 2>"$work/err" &
pid=$!
win=$(await_window)
read -r x y w h <<<"$(geometry "$win")"
[ "$x $y $w $h" = "0 0 640 480" ] || fail "window at $x,$y size ${w}x$h, not the whole screen"
xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the window is not kept on top"
sleep 0.5
shot results kest_prog_fullscreen

xdotool windowfocus --sync "$win"
xdotool mousemove 100 100 click 1 click 3 mousemove 300 300
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "the mouse ended the program"
shot results kest_prog_fullscreen_after_mouse

xdotool key Escape
expect_clean_end Esc
echo "kest_prog_fullscreen: all checks passed"
