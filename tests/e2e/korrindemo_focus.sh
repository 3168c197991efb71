#!/usr/bin/env bash
# The benchmark button of Demo3 promises "ESC to return": once KEST_W95 has
# ended, the keyboard is back on the launcher without a click, so Alt+M
# ("&Main") closes Demo3 and shows Main again. The pointer rests on the bare
# desktop, so keys reach the launcher only through the keyboard focus.
# Each run goes without a window manager and under openbox (and under the
# managers KORRIN_FOCUS_MANAGERS names). Main opens with
# the keyboard, which nobody had; then:
# 1. KEST_W95 ends on Esc: Alt+M brings Main back.
# 2. KEST_W95 ends while a window of another program has the keyboard: that
#    window keeps it.
# 3. A stand-in for KEST_W95 whose window outlives its process for a moment
#    (and keeps the focus meanwhile) ends on Esc: Alt+M brings Main back.
# 4. With the pointer in a far corner of the screen, away from every window,
#    each key that shows a window leaves the keyboard with the window shown:
#    Alt+1, Alt+M, Alt+1, Alt+M, Alt+2, Enter (a chart over Demo2), a click
#    that closes the chart, Alt+M all act in turn.
# Meanwhile every request to activate one of the launcher's windows that
# reaches the root window carries a time, never 0 (window managers with
# focus-stealing prevention refuse such requests, mutter calls the client
# buggy); under openbox there are such requests to see. Stage 3 activates
# Demo3 on the test's behalf: it is not watched.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_focus
source "$(dirname "$0")/korrindemo_common.inc"

[ -x "$package/demo3/KEST_W95" ] || fail "no KEST_W95 in the package"
other_program="$binary_dir/tests/e2e_launcher_minimalwindow"
linger_program="$binary_dir/tests/e2e_launcher_lingerwindow"
watch_program="$binary_dir/tests/e2e_launcher_activewatch"
[ -x "$other_program" ] || fail "no $other_program"
[ -x "$linger_program" ] || fail "no $linger_program"
[ -x "$watch_program" ] || fail "no $watch_program"

source "$(dirname "$0")/window_manager.inc"
other=""
watch=""
stop_other() {
  stop_process other
}
trap 'stop_process watch; stop_other; stop_wm; cp "$work/wm.log" "$artifacts/korrindemo_focus-wm.log" 2>/dev/null; cleanup' EXIT

# Listens for activation requests on the root window into $work/active.log.
start_watch() {
  : >"$work/active.log"
  "$watch_program" >"$work/active.log" 2>&1 &
  watch=$!
  for _ in $(seq 1 200); do
    grep -q '^ready$' "$work/active.log" && return 0
    sleep 0.05
  done
  fail "the activation watcher did not start: $(cat "$work/active.log")"
}

# Reads the ended watch: no request for a window other than the ones named (other
# programs', which xdotool activates with no time) may carry time 0; prints
# how many requests for the launcher's windows there were.
read_watch() {  # name of the run, windows of other programs...
  local run=$1 window time others=" ${*:2} " launchers=0
  while read -r window time _; do
    [ "$window" = ready ] && continue
    case "$others" in *" $window "*) continue ;; esac
    [ "$time" = time=0 ] && fail "$run: the launcher asked to activate window $window with time 0: $(cat "$work/active.log")"
    launchers=$((launchers + 1))
  done <"$work/active.log"
  echo "$launchers"
}

# Gives a window the keyboard: through the window manager when there is one
# (as a click on it would; with a time, which xdotool's request lacks and
# mutter refuses), else directly.
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && echo yes; }
give_keyboard() {
  if [ -n "$wm" ]; then
    "$watch_program" activate "$1"
    await active_is "$1" >/dev/null || fail "$manager did not activate window $1"
  else
    xdotool windowraise "$1" windowfocus --sync "$1"
  fi
}

named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
focused() { xdotool getwindowfocus -f 2>/dev/null || true; }
focused_is() { [ "$(focused)" = "$1" ] && echo yes; }

# Waits for a process that is not our child to be gone (reaped, not a zombie).
await_process_gone() {  # pid, what
  for _ in $(seq 1 200); do
    [ -e "/proc/$1" ] || return 0
    sleep 0.05
  done
  fail "$2 is still running"
}

# Presses Demo3's benchmark button (Demo3 has the keyboard) and waits for the
# started program's window, which gets the keyboard; sets started and
# started_pid.
press_benchmark() {  # window name of the started program, name of the run
  click 184 388
  xdotool mousemove 0 0
  started=$(await named "$1") || fail "$2: the window $1 did not appear"
  started_pid=$(xdotool getwindowpid "$started") || fail "$2: the window $1 has no process id"
  other_windows+=" $started"
  give_keyboard "$started"
  sleep 0.5
}

# Without a click, Alt+M must reach Demo3, which gives way to Main.
expect_alt_m_returns_to_main() {  # name of the run
  # A user takes a moment before typing: wait for the keyboard to be back
  # (or say where it is), then type.
  await focused_is "$demo3" >/dev/null || echo "$1: the focus is on $(focused), not Demo3 ($demo3)" >&2
  xdotool key alt+m
  await window_of Main >/dev/null || fail "$1: Alt+M after the program ended did not bring Main back"
  await_gone window_of Demo3 || fail "$1: Demo3 stayed after Alt+M"
}

# The pointer goes to the screen's far corner, outside every window.
park_pointer() {
  local width height
  read -r width height < <(xwininfo -root | awk '/^  Width/ {w=$2} /^  Height/ {h=$2} END {print w, h}')
  xdotool mousemove "$((width - 1))" "$((height - 1))"
}

# A key, then the window it brings; the window that it replaces goes. Before
# the next key, as a user would, the script waits a moment for the new window
# to have the keyboard (or says where it is).
key_shows() {  # key, class that appears, class that goes ("" for none), name
  xdotool key "$1"
  local shown
  shown=$(await window_of "$2") || fail "$4: $1 did not show $2 (the focus is on $(focused))"
  if [ -n "$3" ]; then await_gone window_of "$3" || fail "$4: $3 stayed after $1"; fi
  await focused_is "$shown" >/dev/null || echo "$4: after $1 the focus is on $(focused), not $2 ($shown)" >&2
}

# Stage 4; Main is shown and has the keyboard.
keys_with_pointer_away() {  # name
  park_pointer
  key_shows alt+1 Demo1 Main "$1"
  key_shows alt+m Main Demo1 "$1"
  key_shows alt+1 Demo1 Main "$1"
  key_shows alt+m Main Demo1 "$1"
  key_shows alt+2 Demo2 Main "$1"
  # Demo2 opens with the keyboard on its first chart button.
  key_shows Return Form7 "" "$1"
  [ -n "$(window_of Demo2)" ] || fail "$1: Demo2 went when its chart opened"
  local chart
  chart=$(window_of Form7)
  read -r ox oy _ _ < <(geometry "$chart")
  click 100 100
  park_pointer
  await_gone window_of Form7 || fail "$1: a click on the chart did not close it"
  local demo2
  demo2=$(window_of Demo2)
  await focused_is "$demo2" >/dev/null || echo "$1: after the chart closed the focus is on $(focused), not Demo2 ($demo2)" >&2
  key_shows alt+m Main Demo2 "$1"
}

cd "$work"
copy_installed_package
kest="$app/demo3/KEST_W95"
cp "$kest" "$work/KEST_W95.real"

# KORRIN_FOCUS_MANAGERS adds runs under other window managers (xfwm4, mutter)
# to the two runs.
for manager in none openbox ${KORRIN_FOCUS_MANAGERS:-}; do
  name="focus_$manager"
  # A new file, not one written over: the last run's lingering child may
  # still be running the old one.
  rm -f "$kest"
  cp "$work/KEST_W95.real" "$kest"
  [ "$manager" = none ] || start_wm "$manager"
  start_watch
  other_windows=""
  park_pointer
  ALSOFT_DRIVERS=null "$app/korrindemo" >"$work/log" 2>&1 &
  pid=$!
  # Nobody had the keyboard: Main takes it as it opens.
  main=$(await window_of Main) || fail "$name: Main did not appear"
  await focused_is "$main" >/dev/null || fail "$name: Main opened without the keyboard (the focus is on $(focused))"
  enter Main "" 566 427
  [ -z "$(box_window)" ] || fail "$name: a message box appeared: no sound device?"

  # 1. Esc ends KEST_W95.
  xdotool key alt+3
  enter Demo3 Main 566 427
  demo3=$(window_of Demo3)
  press_benchmark KEST_W95 "$name"
  xdotool key Escape
  await_process_gone "$started_pid" "$name: KEST_W95 after Esc"
  await_gone named KEST_W95 || fail "$name: KEST_W95's window stayed"
  expect_alt_m_returns_to_main "$name"
  import -window root "$artifacts/korrindemo_focus-$manager-main.png"

  # 2. KEST_W95 ends while another program's window has the keyboard.
  enter Main "" 566 427
  xdotool key alt+3
  enter Demo3 Main 566 427
  demo3=$(window_of Demo3)
  press_benchmark KEST_W95 "$name-other"
  "$other_program" >"$work/other.log" 2>&1 &
  other=$!
  other_window=$(await window_of Minimal) || fail "$name: the other program's window did not appear"
  other_windows+=" $other_window"
  give_keyboard "$other_window"
  kill "$started_pid"
  await_process_gone "$started_pid" "$name: KEST_W95 after it was stopped"
  await_gone named KEST_W95 || fail "$name: KEST_W95's window stayed after it was stopped"
  sleep 1
  [ "$(focused)" = "$other_window" ] || fail "$name: the launcher took the keyboard from another program's window"
  stop_other
  stop_process watch
  requests=$(read_watch "$name" $other_windows)

  # 3. The started program's window outlives it with the keyboard.
  rm -f "$kest"
  cp "$linger_program" "$kest"
  give_keyboard "$demo3"
  press_benchmark Linger "$name-linger"
  xdotool key Escape
  await_process_gone "$started_pid" "$name: the lingering program after Esc"
  [ -n "$(named Linger)" ] || fail "$name: the lingering window did not outlive its program"
  expect_alt_m_returns_to_main "$name-linger"
  # Gone before the next run, where it would be another program's window.
  await_gone named Linger || fail "$name: the lingering window stayed"

  # 4. Keys with the pointer away from the launcher's windows.
  enter Main "" 566 427
  start_watch
  keys_with_pointer_away "$name-keys"
  stop_process watch
  more=$(read_watch "$name-keys")
  requests=$((requests + more))
  # The launcher asks a window manager that can be asked, and only one.
  if [ "$manager" = none ]; then
    [ "$requests" = 0 ] || fail "$name: $requests activation requests with no window manager to take them"
  else
    [ "$requests" -gt 0 ] || fail "$name: no activation request was seen under $manager"
  fi

  # Main ends the program cleanly.
  xdotool key alt+e
  await_end
  grep -qi "error" "$work/log" && fail "$name: the program reported an error"
  # mutter names a client that asks for activation with no time.
  if [ "$manager" != none ] && grep -i "buggy client" "$work/wm.log"; then
    fail "$name: $manager calls the launcher a buggy client"
  fi
  stop_wm
done

echo "korrindemo_focus: all checks passed"
