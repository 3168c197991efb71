#!/usr/bin/env bash
# What a task bar or dock learns of the launcher's windows: every one of them
# (Main, a demonstration window, the message box) has the class that the menu
# entry names in StartupWMClass, and its own name as the instance, which tells
# the windows apart; each carries the icon at every size the package installs
# in the icon theme, the same pictures. KEST_W95's window has a class of its
# own.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_identity
source "$(dirname "$0")/korrindemo_common.inc"

entry=$(ls "$binary_dir"/packaging/*.desktop)
icons="$binary_dir/tools/launcher_art/icons"
[ -d "$icons" ] || fail "no theme icons in $icons"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] || fail "the menu entry $entry names no StartupWMClass"
[ "$wm_class" = "$(basename "$entry" .desktop)" ] || fail "StartupWMClass $wm_class is not the entry's name"

# The sizes of the theme's icons, as "16 32 ...", smallest first.
theme_sizes=$(ls "$icons" | sed -n 's/^\([0-9]*\)x\1\.png$/\1/p' | sort -n | xargs)
[ -n "$theme_sizes" ] || fail "no icons in $icons"

# WM_CLASS as "instance class".
class_of() {
  xprop -id "$1" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\(.*\)", "\(.*\)"$/\1 \2/p'
}

# Checks a window's class and instance, and that its icons are the theme's
# pictures at the theme's sizes.
expect_identity() {  # window, instance
  local got
  got=$(class_of "$1")
  [ "$got" = "$2 $wm_class" ] || fail "$2: WM_CLASS is \"$got\", not \"$2 $wm_class\""
  xprop -id "$1" -notype 32c _NET_WM_ICON >"$work/icon.txt"
  python3 - "$work/icon.txt" "$icons" "$theme_sizes" "$2" <<'PY' || fail "$2: the window's icons are not the theme's"
import subprocess, sys
text, folder, wanted, name = sys.argv[1], sys.argv[2], sys.argv[3].split(), sys.argv[4]
values = [int(v) for v in open(text).read().split("=", 1)[1].replace("\n", " ").split(",")]
sizes, at = [], 0
while at < len(values):
    w, h = values[at], values[at + 1]
    pixels = values[at + 2:at + 2 + w * h]
    # ARGB words against the theme's PNG, read as RGBA by ImageMagick.
    rgba = subprocess.run(["convert", f"{folder}/{w}x{h}.png", "-depth", "8", "rgba:-"],
                          capture_output=True, check=True).stdout
    for i, p in enumerate(pixels):
        r, g, b, a = rgba[4 * i:4 * i + 4]
        if p != (a << 24 | r << 16 | g << 8 | b):
            print(f"{name}: the {w}x{h} icon differs from the theme's at pixel {i}", file=sys.stderr)
            sys.exit(1)
    sizes.append(str(w))
    at += 2 + w * h
if sorted(sizes, key=int) != wanted:
    print(f"{name}: icons at {' '.join(sizes)}, the theme has {' '.join(wanted)}", file=sys.stderr)
    sys.exit(1)
PY
}

cd "$work"
copy_installed_package
# FLTK keeps its preferences in the home folder, the sound library its
# runtime files beside it: both in the test's own folder, removed with it.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR"

# --- The message box: without a sound device it shows over Main.
env $(no_sound_device) "$app/korrindemo" >"$work/log" 2>&1 &
pid=$!
box=$(await box_window) || fail "no message box without a sound device"
expect_identity "$box" MsgBox
main=$(await window_of Main) || fail "no main window"
expect_identity "$main" Main
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# --- Main and a demonstration window.
ALSOFT_DRIVERS=null "$app/korrindemo" >"$work/log" 2>&1 &
pid=$!
main=$(await window_of Main) || fail "Main did not appear"
expect_identity "$main" Main
focus "$main"
xdotool key alt+2
demo2=$(await window_of Demo2) || fail "Alt+2 did not show Demo2"
expect_identity "$demo2" Demo2
focus "$demo2"
xdotool key alt+e
await_end

# --- KEST_W95, a program of its own.
"$app/demo3/KEST_W95" debug >"$work/kest.log" 2>&1 &
pid=$!
kest=$(await xdotool search --name '^KEST_W95$') || fail "no window KEST_W95"
got=$(class_of "$kest")
[ "${got#* }" = KEST_W95 ] || fail "KEST_W95's class is \"${got#* }\""
focus "$kest"
xdotool key Escape
await_end

echo "korrindemo_identity: all checks passed"
