#!/usr/bin/env bash
# korrindemo copied alone into a folder of its own: it still opens its main
# window, and says once on standard error which of the package's data
# folders it did not find there; Demo1 and Demo2, which cannot open, say so
# in one line each. Runs under its own X server
# (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_outside
source "$(dirname "$0")/korrindemo_common.inc"

[ -x "$package/korrindemo" ] || fail "no korrindemo in $package"
alone="$work/Copied Alone"
mkdir -p "$alone"
cp "$package/korrindemo" "$alone/"
export KORRIN_DRIVE_C="$work/drive_c"
mkdir -p "$KORRIN_DRIVE_C/Program Files/korrindemo"

cd "$work"
ALSOFT_DRIVERS=null "$alone/korrindemo" >"$work/log" 2>&1 &
pid=$!
main=$(await window_of Main) || fail "the main window did not appear"
focus "$main"
read -r ox oy _ _ < <(geometry "$main")
expected="korrindemo: the package folder $alone has no Demo1, Demo2 or demo3 folders; was the program started outside its package?"
[ "$(cat "$work/log")" = "$expected" ] || fail "standard error is not the one line: $expected"

# Demo1 and Demo2 cannot open without their folders: Main comes back, and
# one line each says why.
for demo in Demo1 Demo2; do
  xdotool key "alt+${demo#Demo}"
  line="korrindemo: $demo cannot open: the package folder $alone has no $demo folder; was the program started outside its package?"
  said() { grep -qxF "$line" "$work/log" && echo said; }
  await said >/dev/null || fail "no line on $demo: $(cat "$work/log")"
  main=$(await window_of Main) || fail "the main window did not come back after $demo"
  focus "$main"
done
[ "$(grep -c . "$work/log")" = 3 ] || fail "standard error holds more than the three lines: $(cat "$work/log")"

# "&Exit" still ends it with status 0.
click 524 388
await_end
