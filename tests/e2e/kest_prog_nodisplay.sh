#!/usr/bin/env bash
# KEST_W95 with no display to open (DISPLAY unset, or naming an X display that
# no server runs) ends at once as a failed platform set-up: status 1,
# "init_instance failed" appended to the old "debug.err", nothing on standard
# output and no leak report. Standard error holds one line that names the
# display, and nothing from a Wayland probe (whose library complains when
# XDG_RUNTIME_DIR is unset) when no Wayland display is named. With a Wayland
# display named that does not open either, the one line names both. SDL's
# offscreen and dummy drivers show nothing, so only a run that names one of
# them (SDL_VIDEODRIVER) gets it: the test then runs until a termination
# request ends it with status 0.
# Exits 0 on success.
set -euo pipefail

program="${KORRIN_PACKAGE_DIR:?}/demo3/KEST_W95"
source "$(dirname "$0")/kest_sdl_common.inc"
source "$(dirname "$0")/free_display.inc"

# A display number that no server answers on.
missing_display=$(free_display) || fail "no free display number"

cd "$work"
echo "an earlier run" > debug.err

# A run that never opens a window must end by itself; 10 s is only the limit
# at which it counts as hung.
no_display_run() {  # what, a pattern the line on standard error must match, then env arguments
  local what=$1 names=$2
  shift 2
  local status=0
  env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "$@" timeout 10 "$program" -raw >"$work/out" 2>"$work/err" || status=$?
  [ "$status" != 124 ] || fail "$what: still running after 10 s"
  [ "$status" = 1 ] || fail "$what: exit status $status"
  [ -s "$work/out" ] && fail "$what: standard output: $(cat "$work/out")"
  grep -q 'Unfreed memory' "$work/err" && fail "$what: a leak report: $(cat "$work/err")"
  grep -q 'XDG_RUNTIME_DIR' "$work/out" "$work/err" && fail "$what: a Wayland probe spoke: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$what: standard error is not one line: $(cat "$work/err")"
  grep -qE "$names" "$work/err" || fail "$what: standard error does not say '$names': $(cat "$work/err")"
  return 0
}
no_display_run "DISPLAY unset" 'DISPLAY is not set' -u DISPLAY
no_display_run "DISPLAY=$missing_display" "DISPLAY=$missing_display cannot be opened" DISPLAY="$missing_display"
# A named Wayland display (in a runtime folder of its own, where it does not
# exist) is left to SDL's own choice of driver; the line names it as well.
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
no_display_run "WAYLAND_DISPLAY=nowhere" "WAYLAND_DISPLAY=nowhere .*DISPLAY=$missing_display" \
  DISPLAY="$missing_display" WAYLAND_DISPLAY=nowhere XDG_RUNTIME_DIR="$work/runtime"
printf 'an earlier run\ninit_instance failed\ninit_instance failed\ninit_instance failed\n' >"$work/expected_log"
cmp -s debug.err "$work/expected_log" || fail "debug.err is: $(cat debug.err)"

# Named drivers that show nothing still run the test.
for driver in offscreen dummy; do
  rm -f debug.err
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=$driver "$program" >"$work/log" 2>"$work/err" &
  pid=$!
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "SDL_VIDEODRIVER=$driver: the test ended by itself"
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "SDL_VIDEODRIVER=$driver: exit status $status after the termination request"
  [ -e debug.err ] && fail "SDL_VIDEODRIVER=$driver: debug.err: $(cat debug.err)"
done
echo "kest_prog_nodisplay: all checks passed"
