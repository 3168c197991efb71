#!/usr/bin/env bash
# The launcher on a Wayland desktop: a headless sway of its own (see
# wayland.inc) with its output at scale 1 and at scale 2. Built with FLTK 1.3
# the launcher is an X program on the desktop's Xwayland; built with FLTK 1.4
# it is a Wayland client of its own, and is also run on X through Xwayland
# (FLTK_BACKEND=x11). Each time, from a copy of the package folder:
#   - the main window has its size in desktop units, 566 x 427, at both
#     scales, and the title "Korrin Vireo Demo";
#   - at scale 1 the background shows unscaled from the window's corner,
#     pixel for pixel, and the buttons' grey faces are where they belong; at
#     scale 2 the window covers 1132 x 854 pixels of the output and the
#     buttons' faces are there, at twice their places;
#   - a termination request ends it.
# Runs as root (the compositor then runs as nobody) or as an ordinary user.
# Exits 0 on success.
set -euo pipefail

package=${KORRIN_PACKAGE_DIR:?}
binary_dir=${KORRIN_BINARY_DIR:?}
artifacts="$binary_dir/e2e-artifacts"
mkdir -p "$artifacts"
background="$binary_dir/tools/launcher_art/preview/background.bmp"
source "$(dirname "$0")/pixel.inc"
source "$(dirname "$0")/wayland.inc"

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  stop_sway
  rm -rf "$work"
}
trap cleanup EXIT
# What the programs and their libraries keep for the user (FLTK's settings,
# Mesa's shader cache) goes into the test's own folder.
export HOME="$work/home"
mkdir -p "$HOME"

fail() {
  echo "FAIL: $*" >&2
  [ -n "$sway_dir" ] && grab "$artifacts/korrindemo_wayland-failure.png" 2>/dev/null &&
    echo "--- the output: $artifacts/korrindemo_wayland-failure.png" >&2
  echo "--- program output" >&2
  cat "$work/log" >&2 || true
  exit 1
}

[ -x "$package/korrindemo" ] || fail "no korrindemo in $package"
[ -f "$background" ] || fail "no reference picture $background"
app="$work/Korrin Demo"
cp -r "$package" "$app"
export KORRIN_DRIVE_C="$work/drive_c"
mkdir -p "$KORRIN_DRIVE_C/Program Files/korrindemo"
unset DISPLAY

backends=(x11)
ldd "$app/korrindemo" | grep -q 'libfltk\.so\.1\.4' && backends=(wayland x11)

# Prints "x y width height shell" of the window with the title, in desktop
# units, as the compositor has it; nothing while there is none.
window_rect() {  # title
  swaymsg -s "$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)" -t get_tree -r | python3 -c '
import json, sys
def walk(node):
    if node.get("name") == sys.argv[1] and node.get("pid"):
        r, w = node["rect"], node["window_rect"]
        print(r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"], node.get("shell", ""))
        raise SystemExit
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1"
}

for scale in 1 2; do
  start_sway "$((800 * scale))x$((600 * scale))" "$scale" || fail "sway did not start"
  for backend in "${backends[@]}"; do
    what="$backend, scale $scale"
    hold_keyboard
    if [ "$backend" = wayland ]; then
      (cd "$work" && exec env ALSOFT_DRIVERS=null "$app/korrindemo") >"$work/log" 2>&1 &
    else
      (cd "$work" && exec env ALSOFT_DRIVERS=null FLTK_BACKEND=x11 DISPLAY="$xwayland_display" \
        "$app/korrindemo") >"$work/log" 2>&1 &
    fi
    pid=$!
    rect=""
    for _ in $(seq 1 100); do
      rect=$(window_rect "Korrin Vireo Demo" || true)
      [ -n "$rect" ] && break
      kill -0 "$pid" 2>/dev/null || fail "$what: the program ended"
      sleep 0.1
    done
    [ -n "$rect" ] || fail "$what: no window \"Korrin Vireo Demo\""
    read -r x y width height shell <<<"$rect"
    [ "${width}x$height" = 566x427 ] || fail "$what: the main window is ${width}x$height, not 566x427"
    if [ "$backend" = wayland ]; then
      [ "$shell" = xdg_shell ] || fail "$what: not a Wayland client of its own ($shell)"
    else
      [ "$shell" = xwayland ] || fail "$what: not on Xwayland ($shell)"
    fi
    sleep 1
    shot="$artifacts/korrindemo_wayland_${backend}_$scale.png"
    grab "$shot"
    px() { pixel "$shot" "$(((x + $1) * scale))" "$(((y + $2) * scale))"; }
    for top in 56 120 184 248 312; do
      [ "$(px 84 $((top + 25)))" = "192,192,192" ] || fail "$what: no demo button face at $top"
    done
    [ "$(px 502 366)" = "192,192,192" ] || fail "$what: no exit button face"
    if [ "$scale" = 1 ]; then
      # The captions are bold: regular strokes darken fewer of the first demo
      # button's pixels (about 900 against 1300 to 1600).
      dark=$(convert "$shot" -crop "366x42+$((x + 100))+$((y + 60))" +repage -colorspace gray -threshold 25% \
        -format '%[fx:int(w*h*(1-mean)+0.5)]' info:)
      [ "$dark" -ge 1150 ] || fail "$what: the first demo button's caption is not bold ($dark dark pixels)"
      for point in "5 5" "30 200" "540 150" "450 400" "10 300" "560 420"; do
        read -r bx by <<<"$point"
        [ "$(px "$bx" "$by")" = "$(pixel "$background" "$bx" "$by")" ] ||
          fail "$what: the background at $bx, $by is $(px "$bx" "$by")"
      done
    else
      # The window's far corner lies at twice its size from its origin.
      [ "$(px 560 420)" != "$(pixel "$shot" "$(((x + 566) * scale + 2))" "$(((y + 427) * scale + 2))")" ] ||
        fail "$what: the window does not reach its far corner"
    fi
    # Keys are not checked here: this desktop's only keyboards are wtype's,
    # whose keymaps hold nothing but the keys they type and no modifier map,
    # and Alt+E (the access key of "&Exit") typed so ended neither the X program
    # nor the Wayland client.
    kill -TERM "$pid"
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$what: the program did not end on a termination request"
    wait "$pid" || true
    pid=""
  done
  stop_sway
done
echo "korrindemo_wayland: all checks passed (${backends[*]})"
