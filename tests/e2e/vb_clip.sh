#!/usr/bin/env bash
# The clip control on the real toolkit under X: a clip made by Debian's ffmpeg
# (larger than the control's 321 x 241 area, so that it is cut) plays in a
# window; two screenshots half a second apart differ inside the area and
# nowhere else, and beside the area the window's background shows.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=vb_clip
source "$(dirname "$0")/korrindemo_common.inc"
program="$binary_dir/tests/e2e_launcher_clipplay"

if ! command -v ffmpeg >/dev/null; then
  echo "vb_clip: skipped, the ffmpeg command is not installed"
  exit 0
fi

await_line() {
  for _ in $(seq 1 100); do
    grep -qE "$1" "$work/log" && return 0
    sleep 0.05
  done
  fail "no line matching '$1'"
}

pixel() {  # "r,g,b" at a point of an image
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}

# The area of the control in the window, and a clip of ten frames a second
# whose every frame differs (testsrc counts and moves).
ax=240 ay=88 aw=321 ah=241
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=400x300:rate=10 -frames:v 30 -c:v msvideo1 \
  "$work/clip.avi" || fail "ffmpeg could not make the clip"

"$program" "$work/clip.avi" 3 >"$work/log" 2>&1 &
pid=$!
window=$(timeout 10 xdotool search --sync --classname '^ClipPlayer$' | head -n 1)
[ -n "$window" ] || fail "the window did not appear"
await_line "^playing 400x300 every 100000 us$"
read -r ox oy width height < <(geometry "$window")
[ "$width" = 566 ] && [ "$height" = 427 ] || fail "the window is ${width}x${height}"

sleep 0.3
import -window root -crop "${width}x${height}+${ox}+${oy}" +repage "$work/first.png"
sleep 0.5
import -window root -crop "${width}x${height}+${ox}+${oy}" +repage "$work/second.png"
cp "$work/first.png" "$artifacts/vb_clip-first.png"
cp "$work/second.png" "$artifacts/vb_clip-second.png"

inside() {  # the area alone
  convert "$1" -crop "${aw}x${ah}+${ax}+${ay}" +repage "$2"
}
outside() {  # the window with the area blacked out
  convert "$1" -fill black -draw "rectangle $ax,$ay $((ax + aw - 1)),$((ay + ah - 1))" "$2"
}
differing() {  # how many pixels of two images differ
  compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true
}

inside "$work/first.png" "$work/first-in.png"
inside "$work/second.png" "$work/second-in.png"
outside "$work/first.png" "$work/first-out.png"
outside "$work/second.png" "$work/second-out.png"
changed=$(differing "$work/first-in.png" "$work/second-in.png")
[ "$changed" -gt 100 ] || fail "inside the clip's area only $changed pixels changed in half a second"
changed=$(differing "$work/first-out.png" "$work/second-out.png")
[ "$changed" = 0 ] || fail "$changed pixels outside the clip's area changed"

# Cut at the area's edges: the window's background right beside and below
# it, the clip up to its last column and row.
for point in "$((ax + aw)) $((ay + 10))" "$((ax + 10)) $((ay + ah))" "$((ax + aw)) $((ay + ah))"; do
  read -r px py <<<"$point"
  got=$(pixel "$work/second.png" "$px" "$py")
  [ "$got" = "192,192,192" ] || fail "beside the area at ($px, $py) the window shows $got, not its background"
done
[ "$(pixel "$work/first.png" $((ax + aw - 1)) $((ay + 10)))" != "192,192,192" ] ||
  [ "$(pixel "$work/second.png" $((ax + aw - 1)) $((ay + 10)))" != "192,192,192" ] ||
  fail "the area's last column shows the background, not the clip"

wait "$pid" || fail "the program ended with $?"
pid=""
await_line "^ended$"
grep -E "^played " "$work/log"
echo "vb_clip: all checks passed"
