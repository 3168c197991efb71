#!/usr/bin/env bash
# KEST_W95 with no display to open (DISPLAY unset, or naming an X display that
# no server runs) ends at once as a failed platform set-up: status 1,
# "init_instance failed" appended to the old "debug.err", nothing on standard
# output and no leak report. SDL's offscreen and dummy drivers show nothing,
# so only a run that names one of them (SDL_VIDEODRIVER) gets it: the test then
# runs until a termination request ends it with status 0.
# Exits 0 on success.
set -euo pipefail

program="${KORRIN_PACKAGE_DIR:?}/demo3/KEST_W95"
source "$(dirname "$0")/kest_sdl_common.inc"

# A display number that no server answers on.
for n in $(seq 900 999); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then
    missing_display=":$n"
    break
  fi
done
[ -n "${missing_display:-}" ] || fail "no free display number"

cd "$work"
echo "an earlier run" > debug.err

# A run that never opens a window must end by itself; 10 s is only the limit
# at which it counts as hung.
no_display_run() {  # what, then env arguments
  local what=$1
  shift
  local status=0
  env -u WAYLAND_DISPLAY "$@" timeout 10 "$program" -raw >"$work/out" 2>"$work/err" || status=$?
  [ "$status" != 124 ] || fail "$what: still running after 10 s"
  [ "$status" = 1 ] || fail "$what: exit status $status"
  [ -s "$work/out" ] && fail "$what: standard output: $(cat "$work/out")"
  grep -q 'Unfreed memory' "$work/err" && fail "$what: a leak report: $(cat "$work/err")"
  return 0
}
no_display_run "DISPLAY unset" -u DISPLAY
no_display_run "DISPLAY=$missing_display" DISPLAY="$missing_display"
printf 'an earlier run\ninit_instance failed\ninit_instance failed\n' >"$work/expected_log"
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
