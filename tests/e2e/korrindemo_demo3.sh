#!/usr/bin/env bash
# The 3D demonstration as a user meets it, from a copy of the package folder
# with OpenAL Soft's silent output device and two hardware 3D voices: "Run
# Demo&3" opens the window in Main's place; the hardware "4" button loads and
# starts four sources, labelled "HW", "HW", "SW" and "Stop" over "SW" (two of
# them found no hardware voice); "Start Moving" sets them circling, so the
# coordinate labels change from one screenshot to the next; the software "2"
# and hardware "2" buttons relabel their rows; "&Main" brings Main back and
# "&Exit" ends the program with status 0.
# Captions are checked by comparing pictures of buttons with each other: two
# buttons with the same caption look the same, different captions do not.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_demo3
source "$(dirname "$0")/korrindemo_common.inc"

for w in demo3a demo3b demo3c demo3d; do
  [ -s "$package/demo3/$w.wav" ] || fail "no $w.wav in the package"
done

copy_installed_package

# The source-set buttons: row top (80 hardware, 152 software), lefts of 1..4.
lefts=(136 219 301 384)
button() {  # shot, row top, number 1..4, out
  crop "$1" "${lefts[$(($3 - 1))]}" "$2" 44 33 "$4"
}
# Two caption lines: dark pixels above and below the button's middle (a
# single line of 11-pixel text fills rows 12 to 19). The bands keep clear of
# the border and of the focus frame, rows 3 and 28.
two_lines() {  # shot, row top, number
  local left=${lefts[$(($3 - 1))]}
  dark_in "$1" $((left + 6)) $(($2 + 5)) 32 6 && dark_in "$1" $((left + 6)) $(($2 + 19)) 32 6
}
one_line() {
  local left=${lefts[$(($3 - 1))]}
  dark_in "$1" $((left + 6)) $(($2 + 12)) 32 8 &&
    ! dark_in "$1" $((left + 6)) $(($2 + 5)) 32 5 && ! dark_in "$1" $((left + 6)) $(($2 + 22)) 32 5
}
# The four coordinate labels under the hardware row.
coordinates() {  # shot, out
  crop "$1" 130 124 303 17 "$2"
}

cd "$work"
ALSOFT_DRIVERS=null KORRIN_HW3D_VOICES=2 "$app/korrindemo" >"$work/log" 2>&1 &
pid=$!

enter Main "" 566 427
sleep 0.5
[ -z "$(box_window)" ] || fail "a message box appeared: no sound device?"

# "Run Demo&3" (demo4 is in the package: the button stands at 184).
click 283 209
enter Demo3 Main 566 427
hints=$(xprop -id "$(window_of Demo3)" WM_NORMAL_HINTS)
echo "$hints" | grep -q "minimum size: 566 by 427" || fail "Demo3 has no fixed size: $hints"

shot="$work/open.png"
for _ in $(seq 1 50); do
  shoot "$shot"
  dark_in "$shot" 75 0 417 49 && dark_in "$shot" 384 80 44 33 && break
  sleep 0.2
done
cp "$shot" "$artifacts/korrindemo_demo3-open.png"
dark_in "$shot" 75 0 417 49 || fail "Demo3 was not drawn"
for n in 1 2 3 4; do
  one_line "$shot" 80 "$n" || fail "hardware button $n does not show a single digit"
  one_line "$shot" 152 "$n" || fail "software button $n does not show a single digit"
done
button "$shot" 80 4 "$work/idle4.png"
dark_in "$shot" 420 320 121 17 || fail "no radius label"
dark_in "$shot" 312 320 97 17 || fail "no plane label"
! dark_in "$shot" 130 124 303 17 || fail "coordinate labels before any set plays"
! dark_in "$shot" 160 192 249 17 || fail "the format label is visible"

# The hardware "4": two voices, so sources 3 and 4 land in software.
click 406 96
shot="$work/playing.png"
shoot "$shot"
cp "$shot" "$artifacts/korrindemo_demo3-playing.png"
[ -z "$(box_window)" ] || fail "a message box appeared on the hardware 4 button"
button "$shot" 80 1 "$work/hw1.png"
button "$shot" 80 2 "$work/hw2.png"
button "$shot" 80 3 "$work/hw3.png"
button "$shot" 80 4 "$work/hw4.png"
same "$work/hw1.png" "$work/hw2.png" || fail "buttons 1 and 2 differ (both should read HW)"
! same "$work/hw1.png" "$work/hw3.png" || fail "button 3 reads as button 1 (SW against HW)"
two_lines "$shot" 80 4 || fail "the pressed button does not show two lines (Stop, SW)"
one_line "$shot" 80 1 || fail "button 1 shows more than one line"
! same "$work/hw4.png" "$work/idle4.png" || fail "the pressed button still shows its digit"
for n in 1 2 3 4; do
  one_line "$shot" 152 "$n" || fail "software button $n changed"
done
dark_in "$shot" 130 124 303 17 || fail "no coordinate labels while the set plays"

# Standing still, the labels stay; moving, they change.
shoot "$work/still.png"
coordinates "$shot" "$work/c0.png"
coordinates "$work/still.png" "$work/c1.png"
same "$work/c0.png" "$work/c1.png" || fail "the coordinates changed without moving"
click 283 244  # Start Moving
shoot "$work/moving1.png"
sleep 0.5
shoot "$work/moving2.png"
cp "$work/moving1.png" "$artifacts/korrindemo_demo3-moving1.png"
cp "$work/moving2.png" "$artifacts/korrindemo_demo3-moving2.png"
coordinates "$work/moving1.png" "$work/c2.png"
coordinates "$work/moving2.png" "$work/c3.png"
! same "$work/c2.png" "$work/c3.png" || fail "the coordinate labels did not change while moving"
! same "$work/c1.png" "$work/c2.png" || fail "the coordinate labels did not move"
crop "$work/moving1.png" 251 224 65 41 "$work/move-button.png"
crop "$shot" 251 224 65 41 "$work/start-button.png"
! same "$work/move-button.png" "$work/start-button.png" || fail "the move button did not change its caption"

# The software "2": the hardware row goes back to digits, the software row
# shows SW and Stop over SW, which look like the hardware row's before.
click 241 168
shot="$work/software.png"
shoot "$shot"
cp "$shot" "$artifacts/korrindemo_demo3-software.png"
for n in 1 2 3 4; do
  one_line "$shot" 80 "$n" || fail "hardware button $n kept a caption of two lines"
done
button "$shot" 80 4 "$work/hw4-again.png"
button "$shot" 152 1 "$work/sw1.png"
button "$shot" 152 2 "$work/sw2.png"
same "$work/sw1.png" "$work/hw3.png" || fail "software button 1 does not read SW"
same "$work/sw2.png" "$work/hw4.png" || fail "software button 2 does not read Stop, SW"
two_lines "$shot" 152 2 || fail "software button 2 does not show two lines"

# The hardware "2": both voices are free again, so HW and Stop over HW.
click 241 96
shot="$work/hardware2.png"
shoot "$shot"
cp "$shot" "$artifacts/korrindemo_demo3-hardware2.png"
button "$shot" 80 1 "$work/hw1-again.png"
button "$shot" 80 2 "$work/stop-hw.png"
same "$work/hw1-again.png" "$work/hw1.png" || fail "hardware button 1 does not read HW"
two_lines "$shot" 80 2 || fail "hardware button 2 does not show two lines"
! same "$work/stop-hw.png" "$work/hw4.png" || fail "Stop over HW looks like Stop over SW"
for n in 1 2 3 4; do
  one_line "$shot" 152 "$n" || fail "software button $n kept a caption of two lines"
done

# "&Main": Demo3 goes, Main comes back.
click 36 388
enter Main Demo3 566 427
[ -z "$(box_window)" ] || fail "a message box appeared"

# Once more into Demo3 and out by "&Exit" while a set plays.
click 283 209
enter Demo3 Main 566 427
shot="$work/again.png"
shoot "$shot"
for n in 1 2 3 4; do
  one_line "$shot" 80 "$n" || fail "the second opening kept a caption on hardware button $n"
done
click 158 96
click 524 388
await_end
grep -qi "error" "$work/log" && fail "the program reported an error"

echo "korrindemo_demo3: all checks passed"
