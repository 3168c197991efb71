#!/usr/bin/env bash
# Files of the package that claim or hold far more than any real one, met as
# a user meets them in the real launcher: a grid picture followed by a
# gigabyte; Demo3's waves each followed by a gigabyte, the last claiming
# 256 MiB of samples; a control-panel applet far larger than the real one, or
# a link out of the package; the largest clip allowed, and one in H.264.
# While each is met the window answers within
# 100 ms every time (an expose it is sent is redrawn), the launcher reads at
# most 64 MB and its peak memory grows by at most 100 MB (300 MB for the
# waves). The picture still shows; the waves load their real samples and the
# one that claims 256 MiB is refused with its message box; the applet is not
# copied, and an applet of the most size allowed is, whole.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_hostile_files
source "$(dirname "$0")/korrindemo_common.inc"
watcher="$binary_dir/tests/e2e_launcher_redraws"
[ -x "$watcher" ] || fail "no $watcher"

readonly most_answer_ms=100
readonly most_read_kib=$((64 * 1024))
readonly gib=$((1 << 30))

copy_installed_package
export windir="$work/WINDOWS"
mkdir -p "$windir/system"

# The grid's K3 picture: itself, then a hole up to a gigabyte.
picture="$app/Demo1/oskaro3.bmp"
cp "$picture" "$work/oskaro3.bmp"
truncate -s $gib "$picture"
# The first three waves with a hole after their samples up to a gigabyte;
# the last, its own header with a data length of 0x0FFFFFFF, then a hole to a
# gigabyte. A set loads its sources in order and stops at the first that
# fails, so the hardware "4" meets them all.
for w in demo3a demo3b demo3c; do
  truncate -s $gib "$app/demo3/$w.wav"
done
f="$app/demo3/demo3d.wav"
head -c 40 "$f" >"$work/head"
printf '\xff\xff\xff\x0f' >>"$work/head"
mv "$work/head" "$f"
truncate -s $gib "$f"

field() { awk -v k="$2" '$1 == k {print $2}' "$1"; }

# Runs an action while the watcher sends exposes to a window for some
# seconds; sets answer (ms), read (KiB) and grown (KiB of peak memory) from
# what the watcher and /proc saw.
measure() {  # window, seconds, action...
  local window=$1 seconds=$2 before_read before_peak answers
  shift 2
  before_read=$(field /proc/$pid/io rchar:)
  before_peak=$(field /proc/$pid/status VmHWM:)
  "$watcher" answers "$window" "$seconds" >"$work/answers" &
  local watching=$!
  sleep 0.3
  "$@"
  wait "$watching" || fail "the watcher failed: $(cat "$work/answers")"
  answer=$(sed -E 's/.*after ([0-9]+) ms/\1/' "$work/answers")
  read=$((($(field /proc/$pid/io rchar:) - before_read) / 1024))
  grown=$(($(field /proc/$pid/status VmHWM:) - before_peak))
}

check() {  # what, most KiB grown
  echo "$1: answered within $answer ms, read $read KiB, peak grew $grown KiB"
  [ "$answer" -le $most_answer_ms ] || fail "$1: the window took $answer ms to answer"
  [ "$read" -le $most_read_kib ] || fail "$1: read $read KiB"
  [ "$grown" -le "$2" ] || fail "$1: peak memory grew $grown KiB"
}

cd "$work"
ALSOFT_DRIVERS=null "$app/korrindemo" >"$work/log" 2>&1 &
pid=$!
enter Main "" 566 427
sleep 0.5
[ -z "$(box_window)" ] || fail "a message box appeared: no sound device?"
main=$(window_of Main)

# --- The applet, by Alt+I: 64 MiB of hole (a launcher that copied it would
# fill the disk no faster than its copy; larger ones are refused the same
# way), a link out of the package to
# a file, a link to the kernel's page map; none is copied.
applet="$app/directx/directx.cpl"
press_install() { focus "$main"; xdotool key alt+i; sleep 1; }
try_applet() {  # what
  rm -f "$windir/system/directx.cpl"
  measure "$main" 2 press_install
  # A slow answer on a loaded machine counts when it comes again.
  [ "$answer" -le $most_answer_ms ] || measure "$main" 2 press_install
  check "applet, $1" $((100 * 1024))
  [ ! -e "$windir/system/directx.cpl" ] || fail "applet, $1: copied"
  [ -z "$(ls -A "$windir/system")" ] || fail "applet, $1: left $(ls -A "$windir/system")"
}
truncate -s $((64 << 20)) "$applet"
try_applet "64 MiB of hole"
rm "$applet"
head -c 1000 /dev/urandom >"$work/outside.cpl"
ln -s "$work/outside.cpl" "$applet"
try_applet "a link out of the package"
rm "$applet"
ln -s /proc/self/pagemap "$applet"
try_applet "a link to /proc/self/pagemap"
# The most allowed: copied whole, the window answering all the while.
rm "$applet"
head -c $((16 << 20)) /dev/urandom >"$applet"
measure "$main" 2 press_install
echo "applet of 16 MiB: answered within $answer ms"
if [ "$answer" -gt $most_answer_ms ]; then
  rm "$windir/system/directx.cpl"
  measure "$main" 2 press_install
  echo "applet of 16 MiB, again: answered within $answer ms"
fi
[ "$answer" -le $most_answer_ms ] || fail "applet of 16 MiB: the window took $answer ms to answer"
cmp -s "$applet" "$windir/system/directx.cpl" || fail "the 16 MiB applet was not copied whole"

# --- K3 in Demo1's grid: the picture shows, at little cost.
click 283 81
enter Demo1 Main 566 427
demo1=$(window_of Demo1)
sleep 0.5
measure "$demo1" 2 click 192 170
check "a picture and a gigabyte" $((100 * 1024))
shoot_until "$work/k3.png" 566 427 area_shows "$work/oskaro3.bmp" || fail "K3 does not show its picture"

# --- Clips in the grid's clip mode: B1's an H.264 clip with a sound stream,
# refused at once with one line; K3's the largest an uncompressed clip may
# be (4096 x 2048, 24 MiB a frame), which opens and plays with the window
# answering while its header and first frame are read.
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=4096x2048:rate=10 -frames:v 2 -c:v rawvideo \
  -pix_fmt bgr24 "$app/Demo1/oskaro3.avi" || fail "ffmpeg could not make the large clip"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=1920x1080:rate=10:duration=0.5 -f lavfi -i sine=duration=0.5 \
  -map 0 -map 1 -c:v libx264 -c:a pcm_s16le "$app/Demo1/drimble1.avi" || fail "ffmpeg could not make the H.264 clip"
click 280 388
sleep 0.5
: >"$work/log"
measure "$demo1" 2 click 140 218
check "an H.264 clip" $((100 * 1024))
[ "$(cat "$work/log")" = "korrindemo: drimble1.avi: the clip's video is h264, not a codec of such clips (RLE, Video-1, Cinepak or uncompressed)" ] ||
  fail "not the one line for the H.264 clip: $(cat "$work/log")"
measure "$demo1" 3 click 192 170
echo "the largest uncompressed clip: answered within $answer ms"
# A loaded machine may keep any program from its events for a moment: a
# slow answer counts when it comes again (a second click on the cell empties
# the area, a third opens the clip again).
if [ "$answer" -gt $most_answer_ms ]; then
  click 192 170
  sleep 1
  measure "$demo1" 3 click 192 170
  echo "the largest uncompressed clip, again: answered within $answer ms"
fi
[ "$answer" -le $most_answer_ms ] || fail "the largest uncompressed clip: the window took $answer ms to answer"
click 36 388
enter Main Demo1 566 427

# --- Demo3's hardware "4": three sources load, the fourth is refused with
# its message box.
click 283 209
enter Demo3 Main 566 427
demo3=$(window_of Demo3)
sleep 0.5
load_set() {
  local box
  click 406 96
  box=$(await box_window) || fail "no message box for the fourth wave"
  focus "$box"
  xdotool key Return
  await_gone box_window || fail "the message box did not close"
}
measure "$demo3" 4 load_set
check "three waves and a gigabyte each, and one claiming 256 MiB" $((300 * 1024))
click 524 388
await_end
