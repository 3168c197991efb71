#!/usr/bin/env bash
# The launcher on an X desktop whose scale is 2 (Xft.dpi 192), from a copy of
# the package folder. Built with FLTK 1.4 it follows the scale: the main
# window is 1132 x 854 pixels, its layout the 566 x 427 one doubled (the
# buttons' grey faces at twice their places, "&Exit" answering a click at
# twice its place). Built with FLTK 1.3, which knows no scale, it stays
# 566 x 427 with everything where it always was. Either way Alt+E, and a
# click on "&Exit", end the program with status 0.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_scale
source "$(dirname "$0")/korrindemo_common.inc"
copy_installed_package
# What the programs and their libraries keep for the user (FLTK's settings,
# Mesa's shader cache) goes into the test's own folder.
export HOME="$work/home"
mkdir -p "$HOME"

echo "Xft.dpi: 192" | xrdb -merge
scale=1
ldd "$app/korrindemo" | grep -q 'libfltk\.so\.1\.4' && scale=2

start() {
  (cd "$work" && exec env ALSOFT_DRIVERS=null "$app/korrindemo") >"$work/log" 2>&1 &
  pid=$!
  enter Main "" $((566 * scale)) $((427 * scale))
}

start
sleep 0.5
import -window root "$work/main.png"
cp "$work/main.png" "$artifacts/korrindemo_scale.png"
for top in 56 120 184 248 312; do
  expect_pixel "$work/main.png" $((84 * scale)) $(((top + 25) * scale)) "192,192,192" \
    "demo button at $top, scale $scale"
done
expect_pixel "$work/main.png" $((502 * scale)) $((366 * scale)) "192,192,192" "exit button, scale $scale"
xdotool key alt+e
await_end

start
click $((525 * scale)) $((390 * scale))
await_end
echo "korrindemo_scale: all checks passed (scale $scale)"
