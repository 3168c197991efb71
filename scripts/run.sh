#!/usr/bin/env bash
# Usage: scripts/run.sh [ARGUMENT...] [-- ARGUMENT...]
#
# Installs what is needed, builds the package folder (build/package: the
# launcher, KEST_W95 and their data; the tests and benchmarks are left to
# scripts/test.sh), and starts the launcher from it, as a user would start it.
# The launcher's windows need an X display, so that is checked first.
# The arguments are passed on to korrindemo; those beginning with "-" only
# after "--".
set -euo pipefail
source "$(dirname "$0")/usage.inc"
arguments=()
while [ $# -gt 0 ]; do
  if [ "$1" = -- ]; then
    shift
    arguments+=("$@")
    break
  fi
  check_option "$1"
  arguments+=("$1")
  shift
done
cd "$(dirname "$0")/.."

no_display() {
  echo "korrindemo needs an X display and $1; start it from a desktop session, or under a virtual display with \`xvfb-run ./scripts/run.sh\` (xvfb-run comes with the Debian packages xvfb and xauth)." >&2
  exit 1
}
[ -n "${DISPLAY:-}" ] || no_display "DISPLAY is not set"
bash scripts/deps.sh
xdpyinfo >/dev/null 2>&1 || no_display "the display \"$DISPLAY\" cannot be opened"

bash scripts/build.sh package
cd build/package
if [ ! -x ./korrindemo ]; then
  echo "korrindemo is not built yet; the package folder is $PWD" >&2
  exit 1
fi
exec ./korrindemo "${arguments[@]}"
