#!/usr/bin/env bash
# The performance test's platform layer on SDL2 in its debug window: the
# plain 640 x 480 window at (0, 0), the frame at (20, 60) in the palette's
# colours on black, keys as set-1 scan codes, and the window's close ending
# the run through WM_DESTROY.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

binary_dir=${KORRIN_BINARY_DIR:?}
program="$binary_dir/tests/e2e_perftest_sdlcheck"
artifacts="$binary_dir/e2e-artifacts"
mkdir -p "$artifacts"

source "$(dirname "$0")/kest_sdl_common.inc"

# --- 1. the window
"$program" window "$work" >"$work/log" 2>&1 &
pid=$!
await_line '^READY$'
grep -q '^MODE debug=1 flipping=0$' "$work/log" || fail "not the debug window without flipping"
# What DirectDraw and the joystick functions report about this system.
grep -qE '^DRIVER SDL [a-z0-9_]+ window surface$' "$work/log" || fail "no SDL display driver enumerated"
grep -q '^CAPS vidmem=0 bankswitched=0$' "$work/log" || fail "unknown video memory is not 0, or bank switching is claimed"
grep -q '^JOYSTICKS 0$' "$work/log" || fail "joysticks found on a machine without any"
win=$(await_window)
read -r x y w h <<<"$(geometry "$win")"
[ "$x $y $w $h" = "0 0 640 480" ] || fail "window at $x,$y size ${w}x$h, not 0,0 640x480"
if xprop -id "$win" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; then
  fail "the debug window is kept on top"
fi
if xprop -id "$win" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; then
  fail "the debug window is full screen"
fi

# --- 2. the picture: exactly the expected 640 x 480, black around the frame
sleep 0.3
shot="$artifacts/kest_sdl_window.png"
import -window root "$shot"
convert "$shot" -crop 640x480+0+0 +repage "$work/window.png"
expect_same_picture "$work/expected.png" "$work/window.png" "debug window"
expect_pixel "$shot" 20 60 255,255,0 "the frame's top-left corner"
expect_pixel "$shot" 619 419 255,255,0 "the frame's bottom-right corner"
expect_pixel "$shot" 19 60 0,0,0 "the border left of the frame"
expect_pixel "$shot" 20 59 0,0,0 "the border above the frame"
expect_pixel "$shot" 620 419 0,0,0 "the border right of the frame"
expect_pixel "$shot" 100 100 255,0,0 "the first band"
expect_pixel "$shot" 100 400 255,255,255 "the last band"

# --- 3. keys
xdotool windowfocus --sync "$win"
check_keys

# A held key repeats as further key-downs.
xdotool keydown b
sleep 1.2
xdotool keyup b
await_line '^KEY 0101 scan=30 ext=0'
repeats=$(lines_matching '^KEY 0100 scan=30 ext=0 repeat=1$')
[ "$repeats" -ge 2 ] || fail "a held key gave $repeats repeated key-downs"
[ "$(lines_matching '^KEY 0100 scan=30 ext=0 repeat=0$')" = 1 ] || fail "a held key gave more than one first key-down"

# --- 4. the window manager's close button: WM_CLOSE, then WM_DESTROY
"$program" close "$win"
await_line '^DESTROYED$'
wait "$pid" || fail "the program ended with $?"
pid=""
await_no_window
echo "kest_sdl_window: all checks passed"
