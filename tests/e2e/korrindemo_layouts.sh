#!/usr/bin/env bash
# The access keys on other keyboard layouts than the US one. Alt and a digit
# key opens that demonstration whatever the key types without Shift: on the
# French (AZERTY) layout the key marked "1" types "&" and the one marked "2"
# types "é". Alt+Shift and the key, which types the digit, does it as well.
# A letter access key is the key that types the letter: on the French layout
# "m" lies where the US layout has ";", and Alt and that key is "&Main".
# Each layout (us, fr, de) walks Main -> Demo1 -> Main -> Demo2 -> Main with
# the key of its own layout, then ends the program with Alt+E.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_layouts
source "$(dirname "$0")/korrindemo_common.inc"
command -v setxkbmap >/dev/null || fail "setxkbmap is not installed (Debian package x11-xkb-utils)"

# A key, then the window it brings, which replaces the one that had the keys.
key_shows() {  # key, class that appears, class that goes, layout
  xdotool key "$1"
  local shown
  shown=$(await window_of "$2") || fail "$4: $1 did not show $2"
  await_gone window_of "$3" || fail "$4: $3 stayed after $1"
  focus "$shown"
}

cd "$work"
copy_installed_package
# FLTK keeps its preferences in the home folder, the sound library its
# runtime files beside it: both in the test's own folder, removed with it.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR"

# layout: the keys for Demo1, Demo2 (the keysyms xdotool presses: on their
# own, without Shift, unless the keysym needs it) and the key that types "m".
walks=(
  "us alt+1 alt+2 alt+m"
  "fr alt+ampersand alt+eacute alt+m"
  "fr alt+shift+ampersand alt+shift+eacute alt+shift+m"
  "de alt+1 alt+2 alt+m"
)
for walk in "${walks[@]}"; do
  read -r layout one two m <<<"$walk"
  setxkbmap "$layout" || fail "setxkbmap $layout failed"
  ALSOFT_DRIVERS=null "$app/korrindemo" >"$work/log" 2>&1 &
  pid=$!
  main=$(await window_of Main) || fail "$layout: Main did not appear"
  focus "$main"
  key_shows "$one" Demo1 Main "$layout"
  key_shows "$m" Main Demo1 "$layout"
  key_shows "$two" Demo2 Main "$layout"
  key_shows "$m" Main Demo2 "$layout"
  xdotool key alt+e
  await_end
done
setxkbmap us

echo "korrindemo_layouts: all checks passed"
