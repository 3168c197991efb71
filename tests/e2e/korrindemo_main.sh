#!/usr/bin/env bash
# korrindemo as a user meets it, from a copy of the package folder (in a
# folder whose name holds a blank): the main window's size, title and look
# (with its version label and legal notice), the first-run installer started
# for real, "Run Demo&2" taking the main window's place and "&Main" bringing
# it back, "&Exit" ending the program with status 0; then, without a sound
# device, one line on standard error saying so, the start-up message over the
# visible main window, the Demo 3 message, and the program going on; last, scripts/run.sh refusing to build
# without a display and building only the package folder with one.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_main
source "$(dirname "$0")/korrindemo_common.inc"
background="$binary_dir/tools/launcher_art/preview/background.bmp"

[ -x "$package/korrindemo" ] || fail "no korrindemo in $package"
[ -f "$background" ] || fail "no reference picture $background"

app="$work/Korrin Demo"
cp -r "$package" "$app"
export KORRIN_DRIVE_C="$work/drive_c"
mkdir -p "$KORRIN_DRIVE_C/Program Files"

viewable() { xwininfo -id "$1" | grep -q "Map State: IsViewable"; }

# The darkest grey level (0..255) in a window-relative rectangle.
darkest() {  # shot, x, y, width, height
  convert "$1" -crop "$4x$5+$((ox + $2))+$((oy + $3))" -colorspace gray -format '%[fx:int(255*minima)]' info:
}

# Takes screenshots into the file until a window-relative point shows a
# colour (a loaded machine may draw late); false after ten seconds.
shoot_when_drawn() {  # shot, x, y, r,g,b
  for _ in $(seq 1 50); do
    import -window root "$1"
    [ "$(pixel "$1" "$((ox + $2))" "$((oy + $3))")" = "$4" ] && return 0
    sleep 0.2
  done
  return 1
}

# --- Run 1: a sound device (OpenAL Soft's silent one), a first run.
cat >"$app/setup/setup" <<EOF
#!/bin/sh
printf '%s|%s|%s\n' "\$PWD" "\${KORRIN_WINDOW_STATE:-}" "\$#" >"$work/setup-ran"
EOF
chmod +x "$app/setup/setup"

cd "$work"
ALSOFT_DRIVERS=null "$app/korrindemo" >"$work/log" 2>&1 &
pid=$!

main=$(await window_of Main) || fail "the main window did not appear"
focus "$main"
xwininfo -id "$main" | grep -q '"Korrin Vireo Demo"' || fail "window title"
read -r ox oy width height < <(geometry "$main")
[ "$width" = 566 ] && [ "$height" = 427 ] || fail "client area is ${width}x${height}, not 566x427"
hints=$(xprop -id "$main" WM_NORMAL_HINTS)
echo "$hints" | grep -q "minimum size: 566 by 427" || fail "no fixed size: $hints"
echo "$hints" | grep -q "maximum size: 566 by 427" || fail "no fixed size: $hints"
# Read whole: grep -q would stop at the first match and leave xprop a broken
# pipe, which pipefail counts as a failure (the icons make a long listing).
icons=$(xprop -id "$main" _NET_WM_ICON)
grep -q "Icon (32 x 32)" <<<"$icons" || fail "no 32 x 32 icon"

# The installer of a first run, started for real in its folder, normal window.
for _ in $(seq 1 100); do [ -s "$work/setup-ran" ] && break; sleep 0.05; done
[ "$(cat "$work/setup-ran" 2>/dev/null)" = "$app/setup|1|0" ] || fail "setup: '$(cat "$work/setup-ran" 2>/dev/null)'"

sleep 0.5
[ -z "$(box_window)" ] || fail "a message box appeared with a sound device"
xdotool mousemove 0 0
sleep 0.3
shoot_when_drawn "$work/main.png" 5 5 "$(pixel "$background" 5 5)" || fail "the main window was not drawn"
cp "$work/main.png" "$artifacts/korrindemo_main-start.png"

# The background: drawn unscaled from the top-left corner, where no control
# covers it (the labels are transparent).
for point in "5 5" "30 200" "540 150" "450 400" "10 300" "560 420" "100 410" "200 380" "60 120"; do
  read -r x y <<<"$point"
  want=$(pixel "$background" "$x" "$y")
  expect_pixel "$work/main.png" "$x" "$y" "$want" "background"
done
# The buttons: their grey faces, with dark caption text. demo4 and demo5
# are in the package, so five demo buttons stand 64 pixels apart.
for top in 56 120 184 248 312; do
  expect_pixel "$work/main.png" 84 "$((top + 25))" "192,192,192" "demo button at $top"
  [ "$(darkest "$work/main.png" 100 "$((top + 4))" 366 42)" -lt 60 ] || fail "no caption on the button at $top"
done
expect_pixel "$work/main.png" 196 28 "192,192,192" "install button"
expect_pixel "$work/main.png" 502 366 "192,192,192" "exit button"
[ "$(darkest "$work/main.png" 500 370 49 37)" -lt 60 ] || fail "no caption on Exit"
# The version label over the picture, and the legal notice along the bottom
# edge between it and Exit, below the maker's labels.
[ "$(darkest "$work/main.png" 0 408 97 17)" -lt 60 ] || fail "no version label"
[ "$(darkest "$work/main.png" 108 409 350 16)" -lt 60 ] || fail "no legal notice"

# --- "Run Demo&2": the chart menu takes the main window's place.
click 283 145
demo=$(await window_of Demo2) || fail "Demo2 did not appear"
await_gone window_of Main || fail "the main window stayed while Demo2 is open"
xwininfo -id "$demo" | grep -q '"Korrin Vireo Demo"' || fail "Demo2 title"
read -r dx dy dw dh < <(geometry "$demo")
[ "$dw" = 564 ] && [ "$dh" = 425 ] || fail "Demo2 is ${dw}x${dh}, not 564x425"
focus "$demo"
save_ox=$ox save_oy=$oy
ox=$dx oy=$dy
shoot_when_drawn "$work/demo2.png" 30 200 "192,192,192" || fail "Demo2 was not drawn"
ox=$save_ox oy=$save_oy
cp "$work/demo2.png" "$artifacts/korrindemo_main-demo2.png"

# "&Main": Demo2 goes, the main window comes back (a new X window).
save_ox=$ox save_oy=$oy
ox=$dx oy=$dy
click 36 388
ox=$save_ox oy=$save_oy
await_gone window_of Demo2 || fail "Demo2 did not close"
main=$(await window_of Main) || fail "the main window did not come back"
viewable "$main" || fail "the main window is not viewable"
focus "$main"
read -r ox oy width height < <(geometry "$main")

# "&Exit": the program ends with status 0.
click 524 388
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "korrindemo ended with $status"
# Started in its package: nothing said about missing folders.
grep -q "package folder" "$work/log" && fail "a line about the package folder in its own package"

# --- Run 2: no sound device.
rm -f "$work/setup-ran"
mkdir -p "$KORRIN_DRIVE_C/Program Files/korrindemo"  # installed now: no setup
# The line says what is missing in the user's terms, never the library's
# name for its output.
why=$(no_sound_device_why)
env $(no_sound_device) "$app/korrindemo" >"$work/log" 2>&1 &
pid=$!
box=$(await box_window) || fail "no message box without a sound device"
# Before it, one line of the program's own on why, none of the sound libraries'.
[ "$(wc -l <"$work/log")" = 1 ] && grep -qE "^korrindemo: no sound device could be opened: $why" "$work/log" ||
  fail "not one line on why there is no sound device"
main=$(await window_of Main) || fail "no main window under the message"
viewable "$main" || fail "the main window is not visible under the message"
read -r ox oy width height < <(geometry "$main")
read -r bx by bw bh < <(geometry "$box")
cx=$((bx + bw / 2)) cy=$((by + bh / 2))
[ "$cx" -gt "$ox" ] && [ "$cx" -lt $((ox + width)) ] && [ "$cy" -gt "$oy" ] && [ "$cy" -lt $((oy + height)) ] ||
  fail "the message box is not over the main window"
shoot_when_drawn "$work/nosound.png" 5 5 "$(pixel "$background" 5 5)" || fail "the main window was not drawn"
# The box shows its text (dark pixels in its upper half).
save_ox=$ox save_oy=$oy
ox=$bx oy=$by
for _ in $(seq 1 50); do
  [ "$(darkest "$work/nosound.png" 10 5 $((bw - 20)) $((bh / 2)))" -lt 60 ] && break
  sleep 0.2
  import -window root "$work/nosound.png"
done
[ "$(darkest "$work/nosound.png" 10 5 $((bw - 20)) $((bh / 2)))" -lt 60 ] || fail "the message box shows no text"
ox=$save_ox oy=$save_oy
cp "$work/nosound.png" "$artifacts/korrindemo_main-nosound.png"
expect_pixel "$work/nosound.png" 5 5 "$(pixel "$background" 5 5)" "background under the message"
[ -f "$work/setup-ran" ] && fail "setup started although the program's folder exists"

# OK closes the box; the program goes on.
focus "$box"
xdotool key Return
await_gone box_window || fail "the message box stayed"
kill -0 "$pid" 2>/dev/null || fail "the program ended after the message"
focus "$main"

# "Run Demo&3" only shows its message.
click 283 209
box=$(await box_window) || fail "no Demo3 message"
[ -z "$(window_of Demo3)" ] || fail "Demo3 opened without a sound device"
focus "$box"
xdotool key Return
await_gone box_window || fail "the Demo3 message stayed"
main=$(await window_of Main) || fail "the main window went"
focus "$main"
click 524 388
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "korrindemo ended with $status"

# --- scripts/run.sh, the README's way to start the launcher, in a tree of
# its own whose set-up and build steps only write down what they were asked:
# without a display it says so before anything is built, naming the way to a
# virtual one; with one it builds only the package folder and starts
# korrindemo there; --help and --version reach korrindemo without a display;
# --virtual-display starts it on an Xvfb of its own and says how to look at
# the window and stop it.
source_dir=${KORRIN_SOURCE_DIR:?}
tree="$work/tree"
steps="$work/run-steps"
mkdir -p "$tree/scripts"
cp "$source_dir/scripts/run.sh" "$source_dir/scripts/usage.inc" "$source_dir/scripts/with-xvfb.sh" "$tree/scripts/"
printf 'echo deps >>"%s"\n' "$steps" >"$tree/scripts/deps.sh"
cat >"$tree/scripts/build.sh" <<STUB
echo "build \$*" >>"$steps"
mkdir -p "$tree/build/package"
printf '#!/bin/sh\necho "korrindemo in \$PWD on \$DISPLAY: \$*" >>"$steps"\n' >"$tree/build/package/korrindemo"
chmod +x "$tree/build/package/korrindemo"
STUB
unused=987
while [ -e "/tmp/.X11-unix/X$unused" ] || [ -e "/tmp/.X$unused-lock" ]; do unused=$((unused + 1)); done
for case in "unset" ":$unused"; do
  rm -f "$steps"
  status=0
  if [ "$case" = unset ]; then
    env -u DISPLAY bash "$tree/scripts/run.sh" >"$work/run-out" 2>&1 || status=$?
  else
    DISPLAY=$case bash "$tree/scripts/run.sh" >"$work/run-out" 2>&1 || status=$?
  fi
  [ "$status" != 0 ] || fail "run.sh with DISPLAY $case ended with status 0"
  grep -q "needs an X display" "$work/run-out" || fail "run.sh with DISPLAY $case: $(cat "$work/run-out")"
  grep -qF -- "./scripts/run.sh --virtual-display" "$work/run-out" || fail "run.sh with DISPLAY $case names no way to a display"
  if grep -qs "^build" "$steps"; then fail "run.sh built without a display ($case)"; fi
done
rm -f "$steps"
bash "$tree/scripts/run.sh" one two >"$work/run-out" 2>&1 || fail "run.sh with a display: $(cat "$work/run-out")"
[ "$(cat "$steps")" = "deps
build package
korrindemo in $tree/build/package on $DISPLAY: one two" ] || fail "run.sh's steps: $(cat "$steps")"
for option in --help -h --version; do
  rm -f "$steps"
  env -u DISPLAY bash "$tree/scripts/run.sh" -- "$option" >"$work/run-out" 2>&1 ||
    fail "run.sh -- $option without a display: $(cat "$work/run-out")"
  [ "$(cat "$steps")" = "deps
build package
korrindemo in $tree/build/package on : $option" ] || fail "run.sh -- $option's steps: $(cat "$steps")"
done
rm -f "$steps"
env -u DISPLAY bash "$tree/scripts/run.sh" --virtual-display one >"$work/run-out" 2>&1 ||
  fail "run.sh --virtual-display: $(cat "$work/run-out")"
virtual=$(sed -n 's/^korrindemo in .* on \(:[0-9][0-9]*\): one$/\1/p' "$steps")
[ -n "$virtual" ] && [ "$(head -n 2 "$steps")" = "deps
build package" ] || fail "run.sh --virtual-display's steps: $(cat "$steps")"
for way in "DISPLAY=$virtual import -window root" "To stop it:" "DISPLAY=$virtual xdotool key alt+e"; do
  grep -qF -- "$way" "$work/run-out" || fail "run.sh --virtual-display does not say '$way': $(cat "$work/run-out")"
done

echo "korrindemo_main: all checks passed"
