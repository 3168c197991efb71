#!/usr/bin/env bash
# The comparison grid, the charts and the outside-program windows as a user
# meets them, from a copy of the package folder with its own pictures and
# clips: "Run Demo&1" opens the grid in Main's place with "vireo0.bmp" in the
# display area; two cells show their own bitmaps and a second click on the
# last empties the area. "Switch to Orlek Zarn" empties it too; a cell then
# plays its clip, two screenshots half a second apart showing two different
# frames of it as ffmpeg decodes them; the first chart button opens
# "chart1.bmp" over the grid, a click on the picture closes it, and the clip
# is closed with the selection; "&Main" brings Main back. "Run Demo&2" opens
# the chart menu, whose third button opens its chart window, closed by a
# click; in "Run Demo&4", which opens with the focus on "&Main", Enter starts
# the listening demo from "demo4" (and so does its picture button) while the
# window stays; the picture buttons of Demo4 and Demo5 show the parts of their
# pictures that the pictures keep their words inside; "Run Demo&5" imports
# the first game's registry file minimised, then starts the game, both in the
# game's folder, and "&Main" brings Main back with the launcher's folder
# current; "&Exit" ends the program with status 0.
# Stand-ins take the place of the outside programs and write down how they
# were started.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_demo1245
source "$(dirname "$0")/korrindemo_common.inc"

command -v ffmpeg >/dev/null || fail "the ffmpeg command is not installed (scripts/deps.sh)"
copy_installed_package

# --- The package's pictures and clips, all of which this test looks at.
for stem in vireo oskaro drimble pellanor qel; do
  for digit in 0 1 2 3 4; do
    [ -s "$app/Demo1/$stem$digit.bmp" ] || fail "no $stem$digit.bmp in the package"
    [ "$digit" = 0 ] || [ -s "$app/Demo1/$stem$digit.avi" ] || fail "no $stem$digit.avi in the package"
  done
done
for file in Demo1/static.avi Demo2/chart1.bmp Demo2/chart3.bmp; do
  [ -s "$app/$file" ] || fail "no $file in the package"
done
# The picture buttons' pictures, which the build also leaves as PNG previews
# beside their generator.
previews="$binary_dir/tools/launcher_art/preview"
for picture in demo4_play demo5_play1 demo5_play2; do
  [ -s "$previews/$picture.png" ] || fail "no preview $picture.png in $previews"
done

# --- Stand-ins for the outside programs: each adds a line "name|folder|window
# state|arguments" to one log, so the order shows.
starts="$work/starts"
stand_in() {  # path, name
  mkdir -p "$(dirname "$1")"
  cat >"$1" <<EOF
#!/bin/sh
printf '%s|%s|%s|%s\n' "$2" "\$(pwd -P)" "\${KORRIN_WINDOW_STATE:-}" "\$*" >>"$starts"
EOF
  chmod +x "$1"
}
stand_in "$app/demo4/daruzad" daruzad
stand_in "$app/demo5/Orrin Rezezi Demo/rvdemo" rvdemo
stand_in "$app/demo5/Orrin Rezezi Demo/regedit" regedit
# Programs of the same names on PATH are never started: only the package's.
for name in regedit rvdemo daruzad; do
  stand_in "$work/bin/$name" "$name-on-PATH"
done
export PATH="$work/bin:$PATH"

starts_counted() {  # how many starts the log must hold; false after ten seconds
  for _ in $(seq 1 200); do
    [ -s "$starts" ] && [ "$(wc -l <"$starts")" -ge "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# The top-left of a chart window's picture against its bitmap.
chart_shows() {  # bitmap, shot
  crop "$2" 12 8 100 100 "$work/chart-shown.png"
  crop "$1" 0 0 100 100 "$work/chart-want.png"
  same "$work/chart-shown.png" "$work/chart-want.png"
}
# A picture button's inside against the part of its picture it must show,
# pixel for pixel above the caption's line.
button_shows() {  # shot, where the part shows in it (x, y), picture, the part (x, y, width, height)
  crop "$1" "$2" "$3" "$7" "$8" "$work/button-shown.png"
  crop "$4" "$5" "$6" "$7" "$8" "$work/button-want.png"
  same "$work/button-shown.png" "$work/button-want.png"
}
# A grid button's 20 x 20 face.
grid_button() {  # shot, row 0..4, column 0..4, out
  crop "$1" $((104 + 26 * $3)) $((112 + 48 * $2)) 20 20 "$4"
}
# The mode switch, 81 x 57 at 240, 360.
switch_face() {  # shot, out
  crop "$1" 240 360 81 57 "$2"
}
# Whether a window was drawn: a point shows something else than the window's
# background.
drawn_at() {  # x, y, shot
  [ "$(pixel "$3" "$1" "$2")" != "192,192,192" ]
}

cd "$work"
ALSOFT_DRIVERS=null "$app/korrindemo" >"$work/log" 2>&1 &
pid=$!
enter Main "" 566 427
sleep 0.5

# --- Demo 1: the grid in Main's place, V0 selected.
click 283 81
enter Demo1 Main 566 427
shot="$work/demo1.png"
shoot_until "$shot" 566 427 area_shows "$app/Demo1/vireo0.bmp" || fail "the grid does not show vireo0.bmp"
cp "$shot" "$artifacts/korrindemo_demo1245-grid.png"
grid_button "$shot" 0 0 "$work/v0-selected.png"
grid_button "$shot" 1 3 "$work/k3-idle.png"
switch_face "$shot" "$work/switch-pictures.png"

# K3, then B1: each shows its own bitmap, and the "X" moves.
click 192 170
shoot_until "$work/k3.png" 566 427 area_shows "$app/Demo1/oskaro3.bmp" || fail "K3 does not show oskaro3.bmp"
grid_button "$work/k3.png" 0 0 "$work/v0-idle.png"
grid_button "$work/k3.png" 1 3 "$work/k3-selected.png"
! same "$work/v0-idle.png" "$work/v0-selected.png" || fail "V0 still reads X"
! same "$work/k3-selected.png" "$work/k3-idle.png" || fail "K3 does not read X"
click 140 218
shoot_until "$work/b1.png" 566 427 area_shows "$app/Demo1/drimble1.bmp" || fail "B1 does not show drimble1.bmp"
cp "$work/b1.png" "$artifacts/korrindemo_demo1245-b1.png"
grid_button "$work/b1.png" 1 3 "$work/k3-again.png"
same "$work/k3-again.png" "$work/k3-idle.png" || fail "K3 did not get its digit back"
# A second click on B1 empties the display area.
click 140 218
shoot_until "$work/none.png" 566 427 area_empty || fail "the display area is not empty after deselecting"

# --- Clip mode: the package holds "static.avi", so the switch is offered.
click 280 388
shoot_until "$work/clips.png" 566 427 area_empty || fail "the display area is not empty after the switch"
switch_face "$work/clips.png" "$work/switch-clips.png"
! same "$work/switch-clips.png" "$work/switch-pictures.png" || fail "the switch kept its caption"

# K3 plays "oskaro3.avi": the area shows frames of it as ffmpeg decodes them,
# and two screenshots half a second apart show two different ones, the rest
# of the window unchanged.
clip_frames "$app/Demo1/oskaro3.avi" "$work/oskaro3.frames"
click 192 170
expect_clip_playing "$work/oskaro3.frames" oskaro3.avi
cp "$work/clip-first.png" "$artifacts/korrindemo_demo1245-clip-first.png"
cp "$work/clip-second.png" "$artifacts/korrindemo_demo1245-clip-second.png"
outside_area "$work/clip-first.png" "$work/clip-first-out.png"
outside_area "$work/clip-second.png" "$work/clip-second-out.png"
same "$work/clip-first-out.png" "$work/clip-second-out.png" || fail "the window changed outside the display area"
grid_button "$work/clip-first.png" 1 3 "$work/k3-clip.png"
same "$work/k3-clip.png" "$work/k3-selected.png" || fail "K3 does not read X in clip mode"

# The first chart button (at 84, as clip mode is offered): chart1.bmp over
# the grid; a click on the picture closes it. The chart took the selection
# and its clip with it.
click 152 388
grid_ox=$ox grid_oy=$oy
enter Form7 "" 564 425
shoot_until "$work/form7.png" 564 425 chart_shows "$app/Demo2/chart1.bmp" || fail "Form7 does not show chart1.bmp"
click 60 60
await_gone window_of Form7 || fail "Form7 did not close on a click"
ox=$grid_ox oy=$grid_oy
[ -n "$(window_of Demo1)" ] || fail "the grid closed with the chart"
shoot_until "$work/after-chart.png" 566 427 area_empty || fail "the clip still shows after the chart"
grid_button "$work/after-chart.png" 1 3 "$work/k3-after-chart.png"
same "$work/k3-after-chart.png" "$work/k3-idle.png" || fail "K3 still reads X after the chart"

# "&Main": Main comes back.
click 36 388
enter Main Demo1 566 427

# --- Demo 2 (demo4 is in the package: its button stands at 120).
click 283 145
enter Demo2 Main 564 425
click 282 300
enter Form9 "" 564 425
click 60 60
await_gone window_of Form9 || fail "Form9 did not close on a click"
demo2=$(await window_of Demo2) || fail "the chart menu closed with the chart"
read -r ox oy _ _ < <(geometry "$demo2")
click 36 388
enter Main Demo2 566 427

# --- Demo 4: Enter presses the picture button, the window's default, though
# the focus stands on "&Main"; so does a click. The window stays open.
click 283 273
enter Demo4 Main 566 427
shoot_until "$work/demo4.png" 566 427 drawn_at 283 200 || fail "Demo4 was not drawn"
cp "$work/demo4.png" "$artifacts/korrindemo_demo1245-demo4.png"
# The button (19, 56, 529 x 297) shows x 59..581, y 105..395 of its 642 x 482
# picture inside its 3-pixel frame; the caption's line takes the last 19 rows.
button_shows "$work/demo4.png" 22 59 "$previews/demo4_play.png" 59 105 523 272 ||
  fail "the Demo4 picture button does not show x 59..581, y 105..376 of its picture"
xdotool key Return
starts_counted 1 || fail "Enter did not start daruzad"
[ -n "$(window_of Demo4)" ] || fail "Enter closed Demo4"
[ -z "$(window_of Main)" ] || fail "Main came back on Enter"
click 283 200
starts_counted 2 || fail "the picture button did not start daruzad"
expected="daruzad|$app/demo4|1|
daruzad|$app/demo4|1|"
[ "$(cat "$starts")" = "$expected" ] || fail "daruzad: '$(cat "$starts")'"
click 36 388
enter Main Demo4 566 427

# --- Demo 5: the first game's registry import, minimised, then the game.
: >"$starts"
click 283 337
enter Demo5 Main 566 427
shoot_until "$work/demo5.png" 566 427 drawn_at 144 216 || fail "Demo5 was not drawn"
cp "$work/demo5.png" "$artifacts/korrindemo_demo1245-demo5.png"
# Each button (273 x 225) shows 267 columns of its picture: the first's x
# 23..289 with all its rows, two rows below the frame; the second's x 17..283
# and y 1..200 above the caption's line.
button_shows "$work/demo5.png" 11 109 "$previews/demo5_play1.png" 23 0 267 196 ||
  fail "the first game's button does not show x 23..289 of its picture"
button_shows "$work/demo5.png" 291 107 "$previews/demo5_play2.png" 17 1 267 200 ||
  fail "the second game's button does not show x 17..283, y 1..200 of its picture"
click 144 216
starts_counted 2 || fail "the game did not start: '$(cat "$starts")'"
game="$app/demo5/Orrin Rezezi Demo"
expected="regedit|$game|2|/s rvdemo.reg
rvdemo|$game|1|"
# Neither program is waited for, so the two may finish in either order.
[ "$(sort "$starts")" = "$(sort <<<"$expected")" ] || fail "game starts: '$(cat "$starts")'"

# "&Main": Main comes back, with the launcher's folder current again.
click 36 388
enter Main Demo5 566 427
[ "$(readlink "/proc/$pid/cwd")" = "$(cd "$app" && pwd -P)" ] ||
  fail "after Demo5 the current folder is $(readlink "/proc/$pid/cwd")"

# "&Exit": the program ends with status 0.
click 524 388
await_end
echo "korrindemo_demo1245: ok"
