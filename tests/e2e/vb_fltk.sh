#!/usr/bin/env bash
# The forms layer's real toolkit under X: a small program with every kind of
# control is started, looked at, clicked and ended.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

binary_dir=${KORRIN_BINARY_DIR:?}
program="$binary_dir/tests/e2e_launcher_vbdemo"
artifacts="$binary_dir/e2e-artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- program output" >&2
  cat "$work/log" >&2 || true
  exit 1
}

# Waits until the program has printed a line matching the pattern.
await_line() {
  for _ in $(seq 1 100); do
    grep -qE "$1" "$work/log" && return 0
    sleep 0.05
  done
  fail "no line matching '$1'"
}

lines_matching() { grep -cE "$1" "$work/log" || true; }

# The one window of a class (the form's name), or nothing.
window_of() { xdotool search --classname "^$1\$" 2>/dev/null | head -n 1; }

# There is no window manager under Xvfb: the test gives a new window the
# keyboard focus, as a window manager would.
focus() { xdotool windowfocus --sync "$1"; }

await_window() {
  for _ in $(seq 1 100); do
    local w
    w=$(window_of "$1")
    [ -n "$w" ] && { focus "$w"; echo "$w"; return 0; }
    sleep 0.05
  done
  fail "no window of class $1"
}

await_no_window() {
  for _ in $(seq 1 100); do
    [ -z "$(window_of "$1")" ] && return 0
    sleep 0.05
  done
  fail "the window of class $1 is still there"
}

geometry() {  # prints "x y width height" of a window
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                           /^  Width/ {w=$2} /^  Height/ {h=$2} END {print x, y, w, h}'
}

click() {  # window-relative point of the window whose origin is ox, oy
  xdotool mousemove "$((ox + $1))" "$((oy + $2))" click 1
  sleep 0.15
}

pixel() {  # "r,g,b" at a screen point of a screenshot
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}

expect_pixel() {  # shot, window-relative x, y, wanted r,g,b, what
  local got
  got=$(pixel "$1" "$((ox + $2))" "$((oy + $3))")
  [ "$got" = "$4" ] || fail "$5: pixel ($2, $3) is $got, not $4"
}

# --- 1. start, find the window, check its title, size and hints
"$program" >"$work/log" 2>&1 &
pid=$!
main_window=$(timeout 10 xdotool search --sync --name '^Korrin Vireo Demo$' | head -n 1)
[ -n "$main_window" ] || fail "the main window did not appear"
focus "$main_window"
xwininfo -id "$main_window" | grep -q '"Korrin Vireo Demo"' || fail "window title"
read -r ox oy width height < <(geometry "$main_window")
[ "$width" = 400 ] && [ "$height" = 300 ] || fail "client area is ${width}x${height}, not 400x300"
hints=$(xprop -id "$main_window" WM_NORMAL_HINTS)
echo "$hints" | grep -q "minimum size: 400 by 300" || fail "no fixed minimum size: $hints"
echo "$hints" | grep -q "maximum size: 400 by 300" || fail "no fixed maximum size: $hints"
xprop -id "$main_window" _NET_WM_ICON | grep -q "Icon (32 x 32)" || fail "no 32 x 32 icon"
xprop -id "$main_window" WM_CLASS | grep -q '"VbDemo"' || fail "the window's class is not the form's name"
await_line "^VbDemo shown hWnd=set$"

# --- 2. what it looks like
sleep 0.3
import -window root "$work/start.png"
cp "$work/start.png" "$artifacts/vb_fltk-start.png"
expect_pixel "$work/start.png" 5 150 "192,192,192" "form background"
expect_pixel "$work/start.png" 48 79 "255,0,0" "centre of the button's picture"
expect_pixel "$work/start.png" 37 79 "0,0,255" "frame of the button's picture"
expect_pixel "$work/start.png" 10 210 "0,160,0" "picture box's picture"
expect_pixel "$work/start.png" 399 249 "0,160,0" "picture box's picture, cut at its edge"
expect_pixel "$work/start.png" 5 255 "192,192,192" "below the picture box"

# --- 3. a click, an access key, options, scroll bars
click 140 63
await_line "^cmdCount_Click 1$"
xdotool key alt+c
await_line "^cmdCount_Click 2$"
click 210 82
await_line "^Option2_Click$"
click 210 82
sleep 0.2
[ "$(lines_matching '^Option2_Click$')" = 1 ] || fail "a click on the chosen option fired again"
click 360 137                      # down arrow of the plane bar (-10 at the top)
await_line "^VScroll1_Change 1$"
click 360 125                      # the track below the thumb: a page of 2
await_line "^VScroll1_Change 3$"
click 360 137
await_line "^VScroll1_Change 4$"
# Dragging the radius bar's thumb reports once, when it is released.
xdotool mousemove "$((ox + 249))" "$((oy + 136))" mousedown 1
sleep 0.15
xdotool mousemove "$((ox + 262))" "$((oy + 136))"
sleep 0.15
xdotool mousemove "$((ox + 320))" "$((oy + 136))"
sleep 0.15
[ "$(lines_matching '^HScroll1_Change')" = 0 ] || fail "a change was reported while dragging"
xdotool mouseup 1
await_line "^HScroll1_Change 10$"
[ "$(lines_matching '^HScroll1_Change')" = 1 ] || fail "the released drag reported more than one change"

# --- 4. the modal child, opened from the keyboard: the radius bar has the
# focus after the drag; Tab goes on to "Exit", then round to "Open", and
# Enter presses the button that has the focus.
xdotool key Tab Tab Return
await_line "^VbChild.Form_Load$"
child=$(await_window VbChild)
xwininfo -id "$child" | grep -q '"Korrin Vireo Demo"' || fail "child title"
read -r cx cy cw ch < <(geometry "$child")
[ "$cw" = 240 ] && [ "$ch" = 140 ] || fail "child is ${cw}x${ch}"
counts_before=$(lines_matching '^cmdCount_Click')
click 140 63                       # the parent's Count, beside the child
xdotool key alt+c
xdotool key Escape                 # closes nothing
sleep 0.3
[ "$(lines_matching '^cmdCount_Click')" = "$counts_before" ] || fail "the parent took input under a modal child"
[ -n "$(window_of VbChild)" ] || fail "Escape closed the child"
[ "$(lines_matching 'cmdChild_Click resumed')" = 0 ] || fail "the opener resumed while the child is open"
import -window root "$work/modal.png"
cp "$work/modal.png" "$artifacts/vb_fltk-modal.png"
save_ox=$ox save_oy=$oy
ox=$cx oy=$cy
expect_pixel "$work/modal.png" 4 60 "192,192,192" "child background"
# A chart over the child: sizable, its image takes the picture's size, and
# a click on the image (not beside it) closes it.
click 120 105                      # the child's "C&hart"
await_line "^VbChart.Form_Load 60x40$"
chart=$(await_window VbChart)
xprop -id "$chart" WM_NORMAL_HINTS | grep -q "maximum size" && fail "the chart window is not sizable"
click 36 103                       # the child's "&Main", under the chart
sleep 0.3
[ "$(lines_matching '^VbChild.Form_Unload$')" = 0 ] || fail "the child took input under the chart"
read -r chx chy chw chh < <(geometry "$chart")
ox=$chx oy=$chy
click 150 90                       # beside the picture
sleep 0.3
[ -n "$(window_of VbChart)" ] || fail "a click beside the picture closed the chart"
click 40 28                        # on the picture
await_line "^VbChart.Form_Unload$"
await_line "^cmdChart_Click resumed$"
await_no_window VbChart
focus "$child"
ox=$cx oy=$cy
click 36 103                       # the child's "&Main"
ox=$save_ox oy=$save_oy
await_line "^VbChild.Form_Unload$"
await_line "^cmdChild_Click resumed$"
await_no_window VbChild
focus "$main_window"
click 140 63
await_line "^cmdCount_Click 3$"

# --- 5. the timer ticks on its own
await_line "^Timer1_Timer 3$"

# --- 6. Enter presses the default button when no button has the focus
click 360 137                      # the plane bar takes the focus
await_line "^VScroll1_Change 5$"
xdotool key Return
await_line "^cmdCount_Click 4$"

# --- 7. a failure nobody takes up: a message box, then the end
click 140 103
await_line "^cmdFail_Click$"
box=$(timeout 10 xdotool search --sync --name '^korrindemo$' | head -n 1)
[ -n "$box" ] || fail "no message box"
sleep 0.3
import -window root "$work/failure.png"
cp "$work/failure.png" "$artifacts/vb_fltk-failure.png"
xdotool key Return
wait "$pid" || fail "the program ended with $?"
pid=""
grep -q "cmdFail_Click went on" "$work/log" && fail "the failing procedure went on"
await_line "^ended$"

# --- 8. again: "Exit" in the child ends everything without the opener resuming
"$program" >"$work/log" 2>&1 &
pid=$!
main_window=$(timeout 10 xdotool search --sync --name '^Korrin Vireo Demo$' | head -n 1)
focus "$main_window"
read -r ox oy width height < <(geometry "$main_window")
await_line "^VbDemo shown"
click 48 88
child=$(await_window VbChild)
read -r cx cy cw ch < <(geometry "$child")
ox=$cx oy=$cy
click 203 103                      # the child's "E&xit"
wait "$pid" || fail "the program ended with $?"
pid=""
await_line "^VbDemo.Form_Unload$"
await_line "^ended$"
grep -q "cmdChild_Click resumed" "$work/log" && fail "the opener resumed after End"

echo "vb_fltk: all checks passed"
