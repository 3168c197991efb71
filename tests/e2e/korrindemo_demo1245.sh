#!/usr/bin/env bash
# The comparison grid, the charts and the outside-program windows as a user
# meets them, from a copy of the package folder: "Run Demo&1" opens the grid
# in Main's place with "vireo0.bmp" in the display area; two cells show their
# own bitmaps and a second click on the last empties the area; the first
# chart button opens "chart1.bmp" over the grid and a click on the picture
# closes it; "&Main" brings Main back. "Run Demo&2" opens the chart menu,
# whose third button opens its chart window, closed by a click; "Run Demo&4"
# starts the listening demo from "demo4" by its picture button; "Run Demo&5"
# imports the first game's registry file minimised, then starts the game,
# both in the game's folder; "&Exit" ends the program with status 0.
# Clip mode is left to a script of its own once clips play.
# Pictures the package lacks are made here; stand-ins take the place of the
# outside programs and write down how they were started.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_demo1245
source "$(dirname "$0")/korrindemo_common.inc"

[ -x "$package/korrindemo" ] || fail "no korrindemo in $package"

app="$work/Korrin Demo"
cp -r "$package" "$app"
export KORRIN_DRIVE_C="$work/drive_c"
mkdir -p "$KORRIN_DRIVE_C/Program Files/korrindemo"  # installed: no first-run setup

# --- The package's pictures, or ones of our own where it has none yet.
cells=()
for stem in vireo oskaro drimble pellanor qel; do
  for digit in 0 1 2 3 4; do cells+=("$stem$digit"); done
done
shade=0
for cell in "${cells[@]}"; do
  shade=$((shade + 9))
  [ -s "$app/Demo1/$cell.bmp" ] ||
    convert -size 321x241 "xc:rgb($shade,$((240 - shade)),128)" "BMP3:$app/Demo1/$cell.bmp"
done
[ -s "$app/Demo2/chart1.bmp" ] || convert -size 540x415 "xc:rgb(200,230,200)" "BMP3:$app/Demo2/chart1.bmp"
[ -s "$app/Demo2/chart3.bmp" ] || convert -size 400x300 "xc:rgb(230,200,230)" "BMP3:$app/Demo2/chart3.bmp"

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
stand_in "$work/bin/regedit" regedit
export PATH="$work/bin:$PATH"

# A screenshot of a window of the launcher's size, pointer out of the way.
shoot() {  # out, width, height
  xdotool mousemove 0 0
  sleep 0.3
  import -window root -crop "${2:-566}x${3:-427}+$ox+$oy" +repage "$1"
}
cut() {  # shot, x, y, width, height, out
  convert "$1" -crop "$4x$5+$2+$3" +repage "$6"
}
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
same() { [ "$(differ "$1" "$2")" = 0 ]; }
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}

# Takes screenshots (as shoot does) until a check of the shot holds; a
# loaded machine may draw late. False after ten seconds.
shoot_until() {  # out, width, height, check command with its arguments (the shot appended)
  local out=$1 w=$2 h=$3
  shift 3
  for _ in $(seq 1 30); do
    shoot "$out" "$w" "$h"
    "$@" "$out" && return 0
    sleep 0.05
  done
  return 1
}

# The display area (321 x 241 at 240, 88) against a bitmap drawn unscaled
# from its top-left corner and cut at the area's edges. The "Captured
# Results" label, at 328, covers the area's last row.
area_shows() {  # bitmap, shot
  local w h
  read -r w h < <(identify -format '%w %h\n' "$1")
  w=$((w < 321 ? w : 321))
  h=$((h < 240 ? h : 240))
  cut "$2" 240 88 "$w" "$h" "$work/area.png"
  convert "$1" -crop "${w}x${h}+0+0" +repage "$work/want.png"
  same "$work/area.png" "$work/want.png"
}
area_empty() {  # shot
  [ "$(pixel "$1" 400 200)" = "192,192,192" ]
}
# The top-left of a chart window's picture against its bitmap.
chart_shows() {  # bitmap, shot
  cut "$2" 12 8 100 100 "$work/chart-shown.png"
  convert "$1" -crop 100x100+0+0 +repage "$work/chart-want.png"
  same "$work/chart-shown.png" "$work/chart-want.png"
}
# A grid button's 20 x 20 face.
grid_button() {  # shot, row 0..4, column 0..4, out
  cut "$1" $((104 + 26 * $3)) $((112 + 48 * $2)) 20 20 "$4"
}

# Waits for a window of a class to replace another; sets ox, oy.
enter() {  # class, class that goes, width, height
  local w
  w=$(await window_of "$1") || fail "$1 did not appear"
  if [ -n "$2" ]; then await_gone window_of "$2" || fail "$2 stayed while $1 is open"; fi
  xwininfo -id "$w" | grep -q '"Korrin Vireo Demo"' || fail "$1 title"
  local width height
  read -r ox oy width height < <(geometry "$w")
  [ "$width" = "$3" ] && [ "$height" = "$4" ] || fail "$1 is ${width}x${height}, not $3x$4"
  focus "$w"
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

# The first chart button (84 when clip mode is offered, else 117): chart1.bmp
# over the grid; a click on the picture closes it.
chart1_left=117
[ -e "$app/Demo1/static.avi" ] && chart1_left=84
click $((chart1_left + 68)) 388
grid_ox=$ox grid_oy=$oy
enter Form7 "" 564 425
shoot_until "$work/form7.png" 564 425 chart_shows "$app/Demo2/chart1.bmp" || fail "Form7 does not show chart1.bmp"
click 60 60
await_gone window_of Form7 || fail "Form7 did not close on a click"
ox=$grid_ox oy=$grid_oy
[ -n "$(window_of Demo1)" ] || fail "the grid closed with the chart"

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

# --- Demo 4: the picture button starts the listening demo.
click 283 273
enter Demo4 Main 566 427
shoot "$work/demo4.png"
cp "$work/demo4.png" "$artifacts/korrindemo_demo1245-demo4.png"
click 283 200
for _ in $(seq 1 100); do [ -s "$starts" ] && break; sleep 0.05; done
[ "$(cat "$starts")" = "daruzad|$app/demo4|1|" ] || fail "daruzad: '$(cat "$starts" 2>/dev/null)'"
click 36 388
enter Main Demo4 566 427

# --- Demo 5: the first game's registry import, minimised, then the game.
: >"$starts"
click 283 337
enter Demo5 Main 566 427
shoot "$work/demo5.png"
cp "$work/demo5.png" "$artifacts/korrindemo_demo1245-demo5.png"
click 144 216
for _ in $(seq 1 100); do [ "$(wc -l <"$starts")" -ge 2 ] && break; sleep 0.05; done
game="$app/demo5/Orrin Rezezi Demo"
expected="regedit|$game|2|/s rvdemo.reg
rvdemo|$game|1|"
# Neither program is waited for, so the two may finish in either order.
[ "$(sort "$starts")" = "$(sort <<<"$expected")" ] || fail "game starts: '$(cat "$starts")'"

# "&Exit": the program ends with status 0.
click 524 388
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "korrindemo ended with $status"
echo "korrindemo_demo1245: ok"
