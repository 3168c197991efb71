#!/usr/bin/env bash
# Damaged clips on the real toolkit under X: clips whose index, header
# count, RIFF or chunk sizes lie, followed by zeros up to half a gigabyte or
# four (sparse), play in the clip control's window without holding its
# thread. While each plays, the window answers an expose (redraws a pixel
# it is told to) within 100 ms every time; the program reads no more than
# 64 MB more than with the plain clip and its peak memory stays within
# 100 MB of the plain clip's. Clips from our writer (the package's) and
# from Debian's ffmpeg (Video-1).
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=vb_clip_hostile
source "$(dirname "$0")/korrindemo_common.inc"
program="$binary_dir/tests/e2e_launcher_clipplay"
watcher="$binary_dir/tests/e2e_launcher_redraws"
damager="$binary_dir/tests/e2e_launcher_clipdamage"

readonly most_answer_ms=100
readonly most_extra_read_kib=$((64 * 1024))
readonly most_extra_peak_kib=$((100 * 1024))

# Plays a clip for three seconds of watching, which take it through its
# first pass and into its second; sets answer (ms), read (KiB) and peak
# (KiB) from what the watcher and /proc saw, then ends the program.
play() {  # clip
  "$program" "$1" 60 >"$work/log" 2>&1 &
  pid=$!
  local window answers io status
  window=$(await window_of ClipPlayer) || fail "no window for $1"
  await_line "^playing "
  answers=$("$watcher" answers "$window" 3) || fail "the watcher failed"
  answer=$(sed -E 's/.*after ([0-9]+) ms/\1/' <<<"$answers")
  io=$(cat "/proc/$pid/io") && status=$(cat "/proc/$pid/status") || fail "the program ended while $1 played"
  read=$(($(awk '$1 == "rchar:" {print $2}' <<<"$io") / 1024))
  peak=$(awk '$1 == "VmHWM:" {print $2}' <<<"$status")
  kill "$pid"
  wait "$pid" || true
  pid=""
}

# Passes of two seconds (the package's clip of the row without 3D buffers)
# and one.
cp "$package/Demo1/static.avi" "$work/ours.avi"
clips=(ours)
if command -v ffmpeg >/dev/null; then
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=324x244:rate=12 -frames:v 12 -c:v msvideo1 \
    "$work/video1.avi" || fail "ffmpeg could not make the clip"
  clips+=(video1)
else
  echo "vb_clip_hostile: the ffmpeg command is not installed; our clips only"
fi

# Each kind of damage once, with half a gigabyte after the clip or four.
cases_ours="index-into-padding:512 count-1000:4096 riff-0:512 chunk-2g:4096"
cases_video1="index-past-end:512 riff-max:4096 avix-300:512 chunk-1g:4096"
for clip in "${clips[@]}"; do
  play "$work/$clip.avi"
  plain_read=$read plain_peak=$peak
  echo "$clip plain: answered within $answer ms, read $read KiB, peak $peak KiB"
  cases_name="cases_$clip"
  for c in ${!cases_name}; do
    kind=${c%%:*} mib=${c##*:}
    "$damager" "$work/$clip.avi" "$kind" "$work/damaged.avi" "$mib" || fail "cannot make $kind of $clip"
    play "$work/damaged.avi"
    echo "$clip $kind, $mib MiB: answered within $answer ms, read $read KiB, peak $peak KiB"
    # A loaded machine may keep any program from its events for a moment:
    # a slow answer counts when it comes again (a clip that holds the window
    # holds it at every pass).
    if [ "$answer" -gt $most_answer_ms ]; then
      play "$work/damaged.avi"
      echo "$clip $kind, $mib MiB, again: answered within $answer ms"
    fi
    [ "$answer" -le $most_answer_ms ] || fail "$clip $kind: the window took $answer ms to answer"
    [ $((read - plain_read)) -le $most_extra_read_kib ] ||
      fail "$clip $kind: read $((read - plain_read)) KiB more than the plain clip"
    [ $((peak - plain_peak)) -le $most_extra_peak_kib ] ||
      fail "$clip $kind: peak memory $((peak - plain_peak)) KiB above the plain clip's"
    rm -f "$work/damaged.avi"
  done
done
echo "vb_clip_hostile: all checks passed"
