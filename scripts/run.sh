#!/usr/bin/env bash
# Usage: scripts/run.sh [--virtual-display] [ARGUMENT...] [-- ARGUMENT...]
#
# Installs what is needed, builds the package folder (build/package: the
# launcher, KEST_W95 and their data; the tests and benchmarks are left to
# scripts/test.sh), and starts the launcher from it, as a user would start it.
# The launcher's windows need an X display, so that is checked first, but
# for --help and --version, which korrindemo answers without one.
#   --virtual-display   starts the launcher on a display of its own (Xvfb)
#                       where there is none (a server, a container), and says
#                       how to look at its window, use it and stop it
# The arguments are passed on to korrindemo; those beginning with "-" only
# after "--".
set -euo pipefail
source "$(dirname "$0")/usage.inc"
arguments=()
virtual=false
while [ $# -gt 0 ]; do
  if [ "$1" = -- ]; then
    shift
    arguments+=("$@")
    break
  fi
  if [ "$1" = --virtual-display ]; then
    virtual=true
    shift
    continue
  fi
  check_option "$1"
  arguments+=("$1")
  shift
done
cd "$(dirname "$0")/.."

# korrindemo prints these and ends without opening a window.
needs_display=true
for argument in "${arguments[@]}"; do
  case $argument in -h | --help | --version) needs_display=false ;; esac
done

no_display() {
  echo "korrindemo needs an X display and $1; start it from a desktop session, or on a virtual display of its own: ./scripts/run.sh --virtual-display" >&2
  exit 1
}
if ! $virtual && $needs_display; then
  [ -n "${DISPLAY:-}" ] || no_display "DISPLAY is not set"
fi
bash scripts/deps.sh
if ! $virtual && $needs_display; then
  xdpyinfo >/dev/null 2>&1 || no_display "the display \"$DISPLAY\" cannot be opened"
fi

bash scripts/build.sh package
cd build/package
if [ ! -x ./korrindemo ]; then
  echo "korrindemo is not built yet; the package folder is $PWD" >&2
  exit 1
fi
$virtual || exec ./korrindemo "${arguments[@]}"

# On a virtual display: the server goes when the launcher ends.
# shellcheck disable=SC2016
exec bash ../../scripts/with-xvfb.sh bash -c '
echo "run.sh: korrindemo runs on the virtual display $DISPLAY, which no screen shows."
echo "  To look at it:  DISPLAY=$DISPLAY import -window root korrindemo.png   (then open korrindemo.png)"
echo "  To use it:      DISPLAY=$DISPLAY xdotool key alt+1   (its keys: Alt+1 to Alt+5 the demos, Alt+M back, Alt+E exit)"
echo "  To stop it:     Ctrl+C here, or DISPLAY=$DISPLAY xdotool key alt+e; the virtual display ends with it."
exec ./korrindemo "$@"' run.sh "${arguments[@]}"
