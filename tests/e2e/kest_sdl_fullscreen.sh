#!/usr/bin/env bash
# The performance test's platform layer on SDL2 in full screen, on a
# 640 x 480 X screen of its own: the display is exactly the expected picture
# (the frame at (20, 60), black around it) through a flipping pair, keys
# arrive as set-1 scan codes, and the end of the program (SDL_QUIT from a
# termination request) ends the run through WM_CLOSE and WM_DESTROY. Then the
# DirectInput devices: the keyboard's state, the mouse's relative movement and
# buttons, and no key messages reaching the test while the keyboard device
# exists.
# Runs under its own X server; exits 0 on success.
set -euo pipefail

# Full screen without a window manager needs a screen of the mode's size.
if [ "${KORRIN_XVFB_SCREEN:-}" != "640x480x24" ]; then
  KORRIN_XVFB_SCREEN=640x480x24 exec bash "${KORRIN_SOURCE_DIR:?}/scripts/with-xvfb.sh" bash "$0" "$@"
fi

binary_dir=${KORRIN_BINARY_DIR:?}
program="$binary_dir/tests/e2e_perftest_sdlcheck"
artifacts="$binary_dir/e2e-artifacts"
mkdir -p "$artifacts"

source "$(dirname "$0")/kest_sdl_common.inc"

[ "$(xdpyinfo 2>/dev/null | awk '/dimensions:/ {print $2}')" = "640x480" ] || fail "the X screen is not 640x480"

# --- 1. full screen
"$program" fullscreen "$work" >"$work/log" 2>&1 &
pid=$!
await_line '^READY$'
grep -q '^MODE debug=0 flipping=1$' "$work/log" || fail "not full screen with flipping"
win=$(await_window)
read -r x y w h <<<"$(geometry "$win")"
[ "$x $y $w $h" = "0 0 640 480" ] || fail "window at $x,$y size ${w}x$h, not the whole screen"
xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the window is not kept on top"

# --- 2. the whole screen is the expected picture
sleep 0.3
shot="$artifacts/kest_sdl_fullscreen.png"
import -window root "$shot"
expect_same_picture "$work/expected.png" "$shot" "full screen"
expect_pixel "$shot" 20 60 255,255,0 "the frame's top-left corner"
expect_pixel "$shot" 0 0 0,0,0 "the screen's corner"

# --- 3. keys
xdotool windowfocus --sync "$win"
check_keys

# --- 4. a termination request: SDL_QUIT, then WM_CLOSE and WM_DESTROY
kill -TERM "$pid"
await_line '^DESTROYED$'
wait "$pid" || fail "the program ended with $?"
pid=""

# --- 5. DirectInput over SDL
mv "$work/log" "$work/first.log"
"$program" input "$work" >"$work/log" 2>&1 &
pid=$!
win=$(await_window)
xdotool windowfocus --sync "$win"
await_line '^READY$'
grep -q '^FOCUSED 1$' "$work/log" || fail "the window never got the keyboard focus"
grep -q '^INPUT mouse=1 keyboard=1$' "$work/log" || fail "the DirectInput devices were not set up"
[ -e "$work/debug.err" ] && fail "DirectInput set-up logged: $(cat "$work/debug.err")"
# The devices are read for their state now: a key is seen while it is held.
xdotool keydown p
await_line '^DIKEY 19$'
xdotool keyup p keydown Up
await_line '^DIKEY C8$'
xdotool keyup Up
await_line '^KEY 0101 scan=48 ext=1'
[ "$(lines_matching '^LASTKEY')" = 0 ] || fail "keys reached the test while the keyboard device exists"
xdotool mousemove_relative -- 30 -20
await_line '^MOUSE 30 -20 0$'
xdotool mousedown 1
await_line '^MOUSE 0 0 1$'
xdotool mouseup 1
await_line '^MOUSE 0 0 0$'
kill -TERM "$pid"
await_line '^DESTROYED$'
wait "$pid" || fail "the program ended with $?"
pid=""
echo "kest_sdl_fullscreen: all checks passed"
