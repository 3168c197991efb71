#!/usr/bin/env bash
# Usage: scripts/with-xvfb.sh COMMAND [ARGUMENT...]
#
# Runs a command with its own Xvfb server, then stops the server. The server
# chooses its display number itself (-displayfd): the first one that nothing
# holds, whether the holder has a socket file, a lock file or only an abstract
# socket (as an X server in a root that shares this machine's network does),
# and two runs started together never get the same one. KORRIN_XVFB_SCREEN
# overrides the screen geometry. The server never resets: a reset when the
# last client leaves (a probe of xdotool, or SDL checking for X) could take
# the window of a program starting just then.
set -euo pipefail
source "$(dirname "$0")/usage.inc"
[ $# -gt 0 ] || usage_error "no command given"
check_option "$1"
screen=${KORRIN_XVFB_SCREEN:-1280x1024x24}
# Xvfb writes the display number to the pipe once it takes connections.
exec {ready}< <(exec Xvfb -displayfd 1 -screen 0 "$screen" -nolisten tcp -noreset 2>/dev/null)
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
display=""
read -r -t 30 -u "$ready" display || true
exec {ready}<&-
if [ -z "$display" ]; then
  echo "with-xvfb.sh: Xvfb did not start (no display number within 30 s)" >&2
  exit 1
fi
export DISPLAY=":$display"
"$@"
