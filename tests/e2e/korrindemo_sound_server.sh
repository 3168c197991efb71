#!/usr/bin/env bash
# Demo3 through a real sound server, as on a user's desktop: PipeWire with
# WirePlumber and its PulseAudio server (tests/e2e/sound_server.inc), null
# sinks as the outputs, their monitors recorded and measured.
# - One hardware source set circling: the sound is there and its left/right
#   balance swings; stopped, the launcher's stream stops (corked or gone).
# - The output that plays is removed: the sound is heard on the output that
#   is the default now.
# - Another output becomes the default: the sound follows; a stream moved by
#   hand moves.
# - The server ends and comes back: one line of the launcher's names the
#   output that went away, and the sound returns on its own.
# - No raw line of OpenAL Soft's on standard error at any point; the window
#   answers throughout (its buttons still work at the end).
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_sound_server
source "$(dirname "$0")/korrindemo_common.inc"
source "$(dirname "$0")/sound_server.inc"
levels="$binary_dir/tests/e2e_launcher_levels"
[ -x "$levels" ] || fail "no $levels"

trap 'sound_server_stop; cleanup' EXIT
sound_server_start "$work" || fail "no sound server"
sound_sink korrin_a "Korrin Speakers" >/dev/null || fail "no sink korrin_a"
sound_sink korrin_b "Korrin Headset" >/dev/null || fail "no sink korrin_b"
set_default_sink korrin_a

# Windows of 100 ms whose level (the louder channel) is above this count as
# heard. The demonstration's waves have pauses: about half the windows of a
# playing set are heard.
floor=0.002
heard_windows() {  # recording: how many windows are heard
  "$levels" "$1" | awk -v f="$floor" '($2 > f || $3 > f) {n++} END {print n + 0}'
}
first_heard_ms() {  # recording: when the first heard window starts, or "none"
  "$levels" "$1" | awk -v f="$floor" '($2 > f || $3 > f) {print $1; found = 1; exit} END {if (!found) print "none"}'
}
balance_span_db() {  # recording: how far the left/right balance swings, in dB
  "$levels" "$1" | awk -v f="$floor" '($2 > f || $3 > f) {
      b = 20 * log(($3 + 1e-4) / ($2 + 1e-4)) / log(10)  # quieter than -80 dB counts as -80
      if (n == 0 || b < lo) lo = b; if (n == 0 || b > hi) hi = b; n++}
    END {printf "%.0f\n", n ? hi - lo : 0}'
}
expect_heard_on() {  # sink, seconds, what
  record "$1" "$2" "$work/rec.raw"
  local n
  n=$(heard_windows "$work/rec.raw")
  [ "$n" -ge 5 ] || fail "$3: nothing heard on $1 (heard windows: $n)"
}
streams_playing() { launcher_streams | awk '$3 == "no"' | wc -l; }

copy_installed_package
cd "$work"
"$app/korrindemo" >"$work/log" 2>&1 &
pid=$!
enter Main "" 566 427
sleep 0.5
[ -z "$(box_window)" ] || fail "a message box appeared: no sound device through the server?"
click 283 209  # Run Demo3
enter Demo3 Main 566 427
sleep 0.5
[ "$(streams_playing)" = 0 ] || fail "a stream plays before any sound does: $(launcher_streams)"

# --- Heard, and moving from side to side.
click 158 96  # the hardware "1"
click 283 244  # Start Moving
record korrin_a 3 "$work/moving.raw"
n=$(heard_windows "$work/moving.raw")
[ "$n" -ge 8 ] || fail "Demo3 is not heard on the server's output (heard windows: $n of 30)"
span=$(balance_span_db "$work/moving.raw")
[ "$span" -ge 10 ] || fail "the balance swings only $span dB while the source circles"
echo "heard: $n windows of 30, balance swinging over $span dB"

# --- The playing output is removed.
module_a=$(pactl list short modules | awk '/module-null-sink/ && /sink_name=korrin_a/ {print $1}')
pactl unload-module "$module_a"
# The server moves the stream to the new default itself (the launcher lets
# it), so the sound goes on without a gap and there is nothing to say; a
# server that ends the stream instead makes the launcher say so, once.
new_default=$(default_sink)
[ -n "$new_default" ] && [ "$new_default" != korrin_a ] || fail "no new default output"
expect_heard_on "$new_default" 4 "after the output was removed"
[ "$(grep -c 'went away' "$work/log")" -le 1 ] || fail "the loss is said more than once"
echo "removed: heard again on $new_default"

# --- Another output becomes the default; then a move by hand.
sound_sink korrin_c "Korrin USB" >/dev/null || fail "no sink korrin_c"
set_default_sink korrin_c
expect_heard_on korrin_c 4 "after korrin_c became the default"
stream=$(launcher_streams | awk '$3 == "no" {print $1; exit}')
[ -n "$stream" ] || fail "no playing stream of the launcher: $(launcher_streams)"
pactl move-sink-input "$stream" korrin_b || fail "the launcher's stream cannot be moved by hand"
sink_b=$(pactl list short sinks | awk '$2 == "korrin_b" {print $1}')
# WirePlumber moves it a moment later (seconds on a busy machine).
for _ in $(seq 1 100); do
  launcher_streams | awk -v b="$sink_b" '$2 == b' | grep -q . && break
  sleep 0.05
done
launcher_streams | awk -v b="$sink_b" '$2 == b' | grep -q . ||
  fail "the stream moved by hand is not on korrin_b: $(launcher_streams)"
expect_heard_on korrin_b 3 "after the stream was moved by hand"
echo "default changed and moved by hand: heard on korrin_c, then korrin_b"

# --- The server ends and comes back.
sound_server_down
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the launcher ended with the sound server"
# OpenAL Soft names the output by the one it opened first, before any move.
await_line '^korrindemo: the sound output "Korrin [A-Za-z ]+" went away'
sound_server_up || fail "the sound server did not come back"
sound_sink korrin_d "Korrin Returned" >/dev/null || fail "no sink korrin_d"
set_default_sink korrin_d
expect_heard_on korrin_d 5 "after the sound server came back"
# The output that plays again is named, after the loss. OpenAL Soft 1.24
# names it as it first listed it, which may be an output gone with the server.
await_line '^korrindemo: the sounds play on ".+" now'
[ "$(grep -c 'went away' "$work/log")" = 1 ] || fail "the loss is not said exactly once"
echo "server restarted: heard on korrin_d"

# --- Stopped, no stream runs; the window still answers.
click 158 96  # the hardware "1" again stops its set
sleep 1.5
[ "$(streams_playing)" = 0 ] || fail "a stream still plays once the sounds stopped: $(launcher_streams)"
! grep -qE '^(AL lib|\[ALSOFT\])' "$work/log" || fail "OpenAL Soft's own lines reached standard error"
click 524 388  # Exit
await_end
echo "--- the launcher's lines"
cat "$work/log"
