#!/usr/bin/env bash
# KEST_W95's command line and exit codes: an unknown word prints exactly the
# usage text on standard output and ends with 0 before any window opens; a
# platform that cannot be set up (no usable video driver) ends with 1, the
# failure appended to the old "debug.err" and nothing printed.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

program="${KORRIN_PACKAGE_DIR:?}/demo3/KEST_W95"
source "$(dirname "$0")/kest_sdl_common.inc"

cat >"$work/usage" <<'USAGE'
Orlek/Zarn CPU & Video Performance Test v1.0

The test attempts to show relative performance of various
machine configurations when used for a graphically intensive
game such as Zarn.  The test is heavily optimized for Pentium
processors as are many games being developed.  The benchmarks
shown in the test are standard Pentiums generally using a
Matrox Millenium graphics card.  None of the 3D features of
the graphics card are used.  The interface to the graphics
is through VESA standard.  If your graphics card does not support
VESA then you will have to install a VESA driver to run the test.
This performance test is for DOS.  A separate performance test is
available for Windows 95 using the DirectDraw interface.
USAGE

cd "$work"
echo "log" > "$work/log"
for words in "-raw," "debugger" '"-raw"' "-RAW -x" "debug -nopprotx -?" "/?"; do
  read -r -a argv <<<"$words"
  status=0
  "$program" "${argv[@]}" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 0 ] || fail "'$words': exit status $status"
  cmp -s "$work/out" "$work/usage" || fail "'$words': standard output is not the usage text: $(cat "$work/out")"
  [ -s "$work/err" ] && fail "'$words': standard error: $(cat "$work/err")"
  [ -e debug.err ] && fail "'$words': debug.err written"
  [ -z "$(xdotool search --name '^KEST_W95$' 2>/dev/null)" ] || fail "'$words': a window is left"
done

# No usable video driver: PlatformInit fails, exit code 1, and one line on
# standard error names the driver that failed.
echo "an earlier run" > debug.err
for run in 1 2; do
  status=0
  SDL_VIDEODRIVER=no_such_driver "$program" -raw >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "platform failure $run: exit status $status"
  [ -s "$work/out" ] && fail "platform failure $run: standard output: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "platform failure $run: standard error is not one line: $(cat "$work/err")"
  grep -q 'SDL_VIDEODRIVER=no_such_driver' "$work/err" ||
    fail "platform failure $run: standard error does not name the driver: $(cat "$work/err")"
done
printf 'an earlier run\ninit_instance failed\ninit_instance failed\n' >"$work/expected_log"
cmp -s debug.err "$work/expected_log" || fail "debug.err is: $(cat debug.err)"
echo "kest_prog_cmdline: all checks passed"
