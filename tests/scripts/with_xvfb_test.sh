#!/usr/bin/env bash
# scripts/with-xvfb.sh gives its command a display of its own Xvfb, never one
# that something else holds: not where another server has only its abstract
# socket (@/tmp/.X11-unix/X<n>, as a server in a root that shares this
# machine's network namespace listens), nor its socket file, and not where
# two runs start at the same moment. Each run's command must see its own
# screen, told apart by its size.
#
#   tests/scripts/with_xvfb_test.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?the source folder}
script="$source_dir/scripts/with-xvfb.sh"
work=$(mktemp -d)
holders=()
cleanup() {
  local pid
  for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# The display and screen size the command sees: "N WIDTHxHEIGHT".
seen() {
  KORRIN_XVFB_SCREEN=$1x24 bash "$script" sh -c \
    'printf "%s " "${DISPLAY#:}"; timeout 10 xdpyinfo 2>/dev/null | sed -n "s/^ *dimensions: *\([0-9]*x[0-9]*\) .*/\1/p"'
}

# Holds display N the way a server in another root does: an abstract socket
# and no socket file. Fails when another program holds N already.
hold_abstract() {
  python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
try:
    s.bind("\0/tmp/.X11-unix/X" + sys.argv[1])
except OSError:
    print("taken", flush=True)
    sys.exit(0)
s.listen(8)
print("ready", flush=True)
time.sleep(120)
' "$1" >"$work/holder-$1" &
  holders+=($!)
  for _ in $(seq 1 100); do
    grep -q ready "$work/holder-$1" 2>/dev/null && return 0
    grep -q taken "$work/holder-$1" 2>/dev/null && return 1
    sleep 0.05
  done
  echo "could not hold display $1" >&2
  exit 1
}

read -r first size <<<"$(seen 1000x700)"
[ "$size" = 1000x700 ] || fail "a plain run saw display :$first at '$size', not its own 1000x700 screen"

# The display a plain run took, and the next free ones, four in all, held
# only abstractly; one that another program took meanwhile (other tests start
# servers too) is passed over.
held=()
for ((n = first; ${#held[@]} < 4 && n < first + 64; n++)); do
  if hold_abstract "$n"; then held+=("$n"); fi
done
[ ${#held[@]} = 4 ] || { echo "could not hold four displays from :$first" >&2; exit 1; }
read -r display size <<<"$(seen 900x600)"
if [ "$size" != 900x600 ]; then
  fail "with displays ${held[*]/#/:} held abstractly, the command saw :$display at '$size', not its own 900x600 screen"
elif printf '%s\n' "${held[@]}" | grep -qx "$display"; then
  fail "the command was given :$display, which another program holds"
fi

# Runs started together each get their own server.
runs=()
for i in 1 2 3 4; do
  seen "$((800 + i))x$((500 + i))" >"$work/together-$i" &
  runs+=($!)
done
wait "${runs[@]}"
for i in 1 2 3 4; do
  read -r display size <"$work/together-$i" || true
  [ "$size" = "$((800 + i))x$((500 + i))" ] ||
    fail "of four runs started together, run $i saw :${display:-?} at '${size:-nothing}', not its own screen"
done

[ "$failed" = 0 ] && echo "with-xvfb: every run saw its own screen"
exit "$failed"
