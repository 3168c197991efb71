#!/usr/bin/env bash
# With two monitors KEST_W95 goes full screen on the user's: the one under
# the pointer, where the user clicked or typed the command. Two monitors that
# SDL sees as two displays: an X server of this test's own with the dummy
# video driver, whose outputs xrandr sets side by side, and no window manager,
# so that nothing but the program places its window. The pointer rests on
# each monitor in turn; then the second monitor is switched off and the one
# left is covered as before.
# Runs under its own X server (the dummy one); exits 0 on success.
set -euo pipefail

program="${KORRIN_PACKAGE_DIR:?}/demo3/KEST_W95"
source "$(dirname "$0")/kest_sdl_common.inc"
for tool in Xorg xrandr; do
  command -v "$tool" >/dev/null ||
    fail "$tool is not installed (Debian packages xserver-xorg-core, xserver-xorg-video-dummy, x11-xserver-utils)"
done

cat >"$work/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 32768
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 1600 600
  EndSubSection
EndSection
EOF
xorg=""
trap 'cleanup; [ -z "$xorg" ] || { kill "$xorg" 2>/dev/null || true; wait "$xorg" 2>/dev/null || true; }' EXIT
exec {ready}< <(exec Xorg -displayfd 1 -config "$work/xorg.conf" -logfile "$work/xorg.log" \
  -nolisten tcp -noreset -sharevts -novtswitch 2>"$work/xorg.err")
xorg=$!
display=""
read -r -t 30 -u "$ready" display || true
exec {ready}<&-
[ -n "$display" ] || fail "the dummy X server did not start: $(tail -n 5 "$work/xorg.err")"
export DISPLAY=":$display"

first=$(xrandr | awk '$2 == "connected" {print $1; exit}')
second=$(xrandr | awk '$2 == "disconnected" {print $1; exit}')
[ -n "$first" ] && [ -n "$second" ] || fail "the dummy server has no two outputs: $(xrandr)"
xrandr --addmode "$second" 800x600
xrandr --output "$first" --mode 800x600 --pos 0x0 --output "$second" --mode 800x600 --pos 800x0
[ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 2" ] || fail "xrandr shows $(xrandr --listmonitors)"

# pointer position, monitor it is on ("x y width height")
cases=(
  "1200 300|800 0 800 600"
  "100 500|0 0 800 600"
  "1599 599|800 0 800 600"
)
run_case() {  # pointer "x y", expected geometry, what
  local px py placed kest
  read -r px py <<<"$1"
  xdotool mousemove "$px" "$py"
  "$program" >"$work/log" 2>"$work/err" &
  pid=$!
  kest=$(await_window)
  placed=""
  for _ in $(seq 1 100); do
    placed=$(geometry "$kest")
    [ "$placed" = "$2" ] && break
    sleep 0.05
  done
  [ "$placed" = "$2" ] || fail "$3: KEST_W95 covers $placed, not $2"
  xdotool key Escape
  expect_clean_end "$3: Esc"
  await_no_window
}
for c in "${cases[@]}"; do
  run_case "${c%%|*}" "${c#*|}" "two monitors, the pointer at ${c%%|*}"
done

# Started from Demo3: the user clicks the benchmark button of Demo3's window,
# which stands on the second monitor.
launcher=""
[ -x "$KORRIN_PACKAGE_DIR/korrindemo" ] || fail "no korrindemo in $KORRIN_PACKAGE_DIR"
app="$work/Korrin Demo"
cp -r "$KORRIN_PACKAGE_DIR" "$app"
export KORRIN_DRIVE_C="$work/drive_c"  # installed: no first-run setup
mkdir -p "$KORRIN_DRIVE_C/Program Files/korrindemo"
window_of() { xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null | head -n 1; }
await_class() {
  local w=""
  for _ in $(seq 1 200); do
    w=$(window_of "$1")
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.05
  done
  fail "no window $1 of the launcher: $(cat "$work/launcher.log")"
}
trap 'cleanup; [ -z "$launcher" ] || { kill "$launcher" 2>/dev/null || true; wait "$launcher" 2>/dev/null || true; }
      [ -z "$xorg" ] || { kill "$xorg" 2>/dev/null || true; wait "$xorg" 2>/dev/null || true; }' EXIT
# FLTK keeps its preferences in the home folder, the sound library its
# runtime files in XDG_RUNTIME_DIR: both in this test's folder.
mkdir -m 700 "$work/home" "$work/runtime"
(cd "$work" && exec env HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" ALSOFT_DRIVERS=null "$app/korrindemo") >"$work/launcher.log" 2>&1 &
launcher=$!
main=$(await_class Main)
xdotool windowfocus --sync "$main" key alt+3
demo3=$(await_class Demo3)
xdotool windowmove --sync "$demo3" 900 50
read -r ox oy _ _ <<<"$(geometry "$demo3")"
[ "$ox" -ge 800 ] || fail "Demo3 did not move onto the second monitor: it is at $ox,$oy"
xdotool mousemove "$((ox + 184))" "$((oy + 388))" click 1
kest=$(await_window)
placed=""
for _ in $(seq 1 100); do
  placed=$(geometry "$kest")
  [ "$placed" = "800 0 800 600" ] && break
  sleep 0.05
done
[ "$placed" = "800 0 800 600" ] || fail "started from Demo3 on the second monitor: KEST_W95 covers $placed"
xdotool key Escape
await_no_window
kill "$launcher"
wait "$launcher" 2>/dev/null || true
launcher=""

# One monitor: the whole of it, wherever the pointer was left.
xrandr --output "$second" --off
[ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 1" ] || fail "xrandr shows $(xrandr --listmonitors)"
run_case "700 500" "0 0 800 600" "one monitor"
echo "kest_prog_monitors: all checks passed"
