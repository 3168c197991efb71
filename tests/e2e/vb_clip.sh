#!/usr/bin/env bash
# The clip control on the real toolkit under X: a clip made by Debian's ffmpeg
# (larger than the control's 321 x 241 area, so that it is cut) plays in a
# window; two screenshots half a second apart differ inside the area and
# nowhere else, and beside the area the window's background shows. Each
# frame redraws the area alone: every rectangle the X server draws into the
# window while the clip plays (its Damage extension tells) is the area.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=vb_clip
source "$(dirname "$0")/korrindemo_common.inc"
program="$binary_dir/tests/e2e_launcher_clipplay"
watcher="$binary_dir/tests/e2e_launcher_redraws"

if ! command -v ffmpeg >/dev/null; then
  echo "vb_clip: skipped, the ffmpeg command is not installed"
  exit 0
fi

# A clip of ten frames a second whose every frame differs (testsrc counts and
# moves), for the control's area (ax, ay, aw, ah) in the window.
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=400x300:rate=10 -frames:v 30 -c:v msvideo1 \
  "$work/clip.avi" || fail "ffmpeg could not make the clip"

"$program" "$work/clip.avi" 3 >"$work/log" 2>&1 &
pid=$!
enter ClipPlayer "" 566 427
await_line "^playing 400x300 every 100000 us$"

shoot "$work/first.png"
sleep 0.5
snap "$work/second.png"
cp "$work/first.png" "$artifacts/vb_clip-first.png"
cp "$work/second.png" "$artifacts/vb_clip-second.png"

crop "$work/first.png" $ax $ay $aw $ah "$work/first-in.png"
crop "$work/second.png" $ax $ay $aw $ah "$work/second-in.png"
outside_area "$work/first.png" "$work/first-out.png"
outside_area "$work/second.png" "$work/second-out.png"
changed=$(differ "$work/first-in.png" "$work/second-in.png")
[ "$changed" -gt 100 ] || fail "inside the clip's area only $changed pixels changed in half a second"
changed=$(differ "$work/first-out.png" "$work/second-out.png")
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

# A second of frames, each drawn as one rectangle: the area.
window=$(window_of ClipPlayer)
redraws=$("$watcher" redraws "$window" 1 $ax $ay $aw $ah) || fail "the redraw watcher failed"
echo "$redraws"
read -r rectangles pixels outside < <(sed -E 's/redrawn ([0-9]+) rectangles, ([0-9]+) pixels, ([0-9]+) pixels outside.*/\1 \2 \3/' <<<"$redraws")
[ "$rectangles" -ge 5 ] || fail "only $rectangles rectangles were drawn in a second of a clip of ten frames a second"
[ "$outside" = 0 ] || fail "$outside pixels outside the clip's area were drawn"
[ "$pixels" = $((rectangles * aw * ah)) ] || fail "$pixels pixels in $rectangles rectangles: not each the whole area"

await_end
await_line "^ended$"
grep -E "^played " "$work/log"
echo "vb_clip: all checks passed"
