#!/usr/bin/env bash
# The forms layer's real toolkit under X: a small program with every kind of
# control is started, looked at, clicked and ended.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=vb_fltk
source "$(dirname "$0")/korrindemo_common.inc"
program="$binary_dir/tests/e2e_launcher_vbdemo"

lines_matching() { grep -cE "$1" "$work/log" || true; }

await_window() {  # class: its window, given the focus
  local w
  w=$(await window_of "$1") || fail "no window of class $1"
  focus "$w"
  echo "$w"
}

# --- 1. start, find the window, check its title, size and hints
"$program" >"$work/log" 2>&1 &
pid=$!
enter VbDemo "" 400 300
main_window=$(window_of VbDemo)
hints=$(xprop -id "$main_window" WM_NORMAL_HINTS)
echo "$hints" | grep -q "minimum size: 400 by 300" || fail "no fixed minimum size: $hints"
echo "$hints" | grep -q "maximum size: 400 by 300" || fail "no fixed maximum size: $hints"
# Read whole: grep -q would stop at the first match and leave xprop a broken
# pipe, which pipefail counts as a failure (the icons make a long listing).
icons=$(xprop -id "$main_window" _NET_WM_ICON)
grep -q "Icon (32 x 32)" <<<"$icons" || fail "no 32 x 32 icon"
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
# Space presses the button that has the focus.
xdotool key Tab Tab space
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
await_gone window_of VbChart || fail "the chart window is still there"
focus "$child"
ox=$cx oy=$cy
click 36 103                       # the child's "&Main"
ox=$save_ox oy=$save_oy
await_line "^VbChild.Form_Unload$"
await_line "^cmdChild_Click resumed$"
await_gone window_of VbChild || fail "the child window is still there"
focus "$main_window"
click 140 63
await_line "^cmdCount_Click 3$"

# --- 5. the timer ticks on its own
await_line "^Timer1_Timer 3$"

# --- 6. Enter presses the default button wherever the focus stands: on the
# plane bar, and on another button ("Open", round from the plane bar past
# the radius bar and "Exit"), which Enter leaves alone.
click 360 137                      # the plane bar takes the focus
await_line "^VScroll1_Change 5$"
xdotool key Return
await_line "^cmdCount_Click 4$"
xdotool key Tab Tab Tab Return
await_line "^cmdCount_Click 5$"
sleep 0.3
[ "$(lines_matching '^cmdChild_Click$')" = 1 ] || fail "Enter pressed the focused button, not the default one"

# --- 7. a failure nobody takes up: a message box, then the end
click 140 103
await_line "^cmdFail_Click$"
await box_window >/dev/null || fail "no message box"
sleep 0.3
import -window root "$work/failure.png"
cp "$work/failure.png" "$artifacts/vb_fltk-unhandled.png"
xdotool key Return
await_end
grep -q "cmdFail_Click went on" "$work/log" && fail "the failing procedure went on"
await_line "^ended$"

# --- 8. again: in the child, which has no default button, Enter presses the
# button that has the focus, the first in tab order ("&Main"); "Exit" in the
# child ends everything without the opener resuming.
"$program" >"$work/log" 2>&1 &
pid=$!
enter VbDemo "" 400 300
await_line "^VbDemo shown"
click 48 88
child=$(await_window VbChild)
xdotool key Return
await_line "^VbChild.Form_Unload$"
await_line "^cmdChild_Click resumed$"
await_gone window_of VbChild || fail "Enter did not close the child"
[ "$(lines_matching '^cmdCount_Click')" = 0 ] || fail "Enter in the child reached the default button beneath it"
focus "$(window_of VbDemo)"
click 48 88
child=$(await_window VbChild)
read -r cx cy cw ch < <(geometry "$child")
ox=$cx oy=$cy
click 203 103                      # the child's "E&xit"
await_end
await_line "^VbDemo.Form_Unload$"
await_line "^ended$"
[ "$(lines_matching '^cmdChild_Click resumed$')" = 1 ] || fail "the opener resumed after End"

echo "vb_fltk: all checks passed"
