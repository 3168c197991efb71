#!/usr/bin/env bash
# The clip decoder and FFmpeg's libraries load when the first clip is opened,
# not at start: from a copy of the package folder, the launcher maps its main
# window, and then Demo1's grid in picture mode, with no FFmpeg library and
# no clip plugin mapped and at most 40 shared libraries in all (60 with FLTK
# 1.4, which draws with cairo and pango and speaks Wayland); a clip played
# in clip mode maps the plugin from the package folder, beside the launcher,
# and FFmpeg's libraries with it. Without the plugin, clip mode shows nothing, standard
# error holds one line that says why (however many clips are tried), picture
# mode still shows its bitmaps and "&Exit" ends the program with status 0.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_cliplibrary
source "$(dirname "$0")/korrindemo_common.inc"

command -v ffmpeg >/dev/null || fail "the ffmpeg command is not installed (scripts/deps.sh)"
copy_installed_package
plugin="$app/clip_decoder.so"
[ -f "$plugin" ] || fail "no clip plugin $plugin in the package"

# The shared objects the program $pid maps, one path a line (paths may hold
# blanks: the package's does).
mapped_libraries() {
  sed -nE 's/^([^ ]+ +){5}(\/.*\.so(\.[0-9]+)*)$/\2/p' "/proc/$pid/maps" | sort -u
}
# Fails when the program maps FFmpeg's libraries or the clip plugin, or more
# than $most shared libraries; prints the count.
most=40
ldd "$app/korrindemo" | grep -q 'libfltk\.so\.1\.4' && most=60
expect_no_clip_libraries() {  # when
  mapped_libraries >"$work/mapped"
  if grep -E '/(libav[a-z]*|libsw[a-z]*)\.so|/clip_decoder\.so$' "$work/mapped"; then
    fail "$1 the launcher maps the clip libraries above"
  fi
  local count
  count=$(grep -c '' "$work/mapped")
  [ "$count" -le "$most" ] ||
    { cat "$work/mapped" >&2; fail "$1 the launcher maps $count shared libraries, more than $most"; }
  echo "$1: $count shared libraries mapped, none of the clip libraries"
}

cd "$work"
ALSOFT_DRIVERS=null "$app/korrindemo" >"$work/log" 2>&1 &
pid=$!
enter Main "" 566 427
expect_no_clip_libraries "with the main window shown"

click 283 81
enter Demo1 Main 566 427
shoot_until "$work/demo1.png" 566 427 area_shows "$app/Demo1/vireo0.bmp" || fail "the grid does not show vireo0.bmp"
expect_no_clip_libraries "with the grid's picture shown"

# Clip mode: K3 plays "oskaro3.avi" through the plugin.
click 280 388
shoot_until "$work/clips.png" 566 427 area_empty || fail "the display area is not empty after the switch"
clip_frames "$app/Demo1/oskaro3.avi" "$work/oskaro3.frames"
click 192 170
expect_clip_playing "$work/oskaro3.frames" oskaro3.avi
mapped_libraries >"$work/mapped"
grep -qxF "$plugin" "$work/mapped" || fail "a clip plays, but $plugin is not mapped"
grep -qE '/libavcodec\.so' "$work/mapped" || fail "a clip plays, but libavcodec is not mapped"
echo "with a clip playing: $(grep -c '' "$work/mapped") shared libraries mapped"

click 524 388
await_end
[ ! -s "$work/log" ] || fail "the launcher printed: $(cat "$work/log")"

# --- Without the plugin.
mv "$plugin" "$work/moved.so"
ALSOFT_DRIVERS=null "$app/korrindemo" >"$work/log" 2>&1 &
pid=$!
enter Main "" 566 427
click 283 81
enter Demo1 Main 566 427
shoot_until "$work/demo1.png" 566 427 area_shows "$app/Demo1/vireo0.bmp" || fail "the grid does not show vireo0.bmp"
click 280 388
shoot_until "$work/clips.png" 566 427 area_empty || fail "the display area is not empty after the switch"
# K3, then B1: each cell is selected, the area stays empty.
for cell in "192 170" "140 218"; do
  read -r x y <<<"$cell"
  click "$x" "$y"
  sleep 0.5
  shoot "$work/cell.png"
  area_empty "$work/cell.png" || fail "without the plugin the cell at ($x, $y) shows something"
done
expected="korrindemo: clips cannot be played: $plugin is missing"
[ "$(cat "$work/log")" = "$expected" ] || fail "standard error is not the one line: $expected"
# Back to pictures: the next cell shows its bitmap.
click 280 388
click 192 170
shoot_until "$work/k3.png" 566 427 area_shows "$app/Demo1/oskaro3.bmp" || fail "K3 does not show oskaro3.bmp"
click 524 388
await_end
echo "korrindemo_cliplibrary: all checks passed"
