#!/usr/bin/env bash
# Usage: scripts/with-xvfb.sh COMMAND [ARGUMENT...]
#
# Runs a command with its own Xvfb server (a free display number), then stops
# the server. KORRIN_XVFB_SCREEN overrides the screen geometry. The server
# never resets: a reset when the last client leaves (a probe of xdotool, or
# SDL checking for X) could take the window of a program starting just then.
set -euo pipefail
source "$(dirname "$0")/usage.inc"
[ $# -gt 0 ] || usage_error "no command given"
check_option "$1"
screen=${KORRIN_XVFB_SCREEN:-1280x1024x24}
for n in $(seq 90 190); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then
    display=$n
    break
  fi
done
Xvfb ":$display" -screen 0 "$screen" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -e /tmp/.X11-unix/X$display ] && break
  sleep 0.05
done
export DISPLAY=":$display"
"$@"
