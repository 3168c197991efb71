#!/usr/bin/env bash
# korrindemo's command line, as a Linux program's: --help and -h print the
# usage on standard output and --version "korrindemo <the project's
# version>", each with status 0 and without opening a window (they answer
# with no display at all); any other argument prints the usage on standard
# error, naming the argument, with status 2. Without an X display (DISPLAY
# unset or empty, or naming a display that nobody holds) one line on
# standard error names the display tried and the status is 1. A run that
# opened its window instead would still be running when its 10 s are up.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_cmdline
source "$(dirname "$0")/korrindemo_common.inc"
source "$(dirname "$0")/free_display.inc"

program="$package/korrindemo"
[ -x "$program" ] || fail "no korrindemo in $package"
version=$(sed -n 's/^project(korrin VERSION \([^ )]*\).*/\1/p' "$KORRIN_SOURCE_DIR/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in $KORRIN_SOURCE_DIR/CMakeLists.txt"
nobody=$(free_display) || fail "no free display number"
# Should a run open its windows after all, it finds itself installed.
export KORRIN_DRIVE_C="$work/drive_c" ALSOFT_DRIVERS=null
mkdir -p "$KORRIN_DRIVE_C/Program Files/korrindemo"

usage_first_line="Usage: korrindemo [--help | --version]"
no_display="korrindemo: no X display could be opened"

# what; the status, standard output's first line and standard error's lines
# wanted ("" for none); then the environment's changes and arguments, as env
# takes them.
expect() {
  local what=$1 status=$2 out_first=$3 err_lines=$4
  shift 4
  local got=0
  (cd "$work" && env "$@") >"$work/out" 2>"$work/err" </dev/null || got=$?
  [ "$got" != 124 ] || fail "$what: still running after 10 s (a window opened?)"
  [ "$got" = "$status" ] || fail "$what: status $got, not $status: $(cat "$work/out" "$work/err")"
  [ "$(head -n 1 "$work/out")" = "$out_first" ] || fail "$what: standard output begins '$(head -n 1 "$work/out")', not '$out_first'"
  [ "$(cat "$work/err")" = "$err_lines" ] || fail "$what: standard error is '$(cat "$work/err")', not '$err_lines'"
}

expect "--help" 0 "$usage_first_line" "" timeout 10 "$program" --help
usage=$(cat "$work/out")
[ "$(wc -l <<<"$usage")" -gt 3 ] || fail "the usage is only: $usage"
grep -q -- "--version" <<<"$usage" || fail "the usage does not name --version: $usage"
expect "-h" 0 "$usage_first_line" "" timeout 10 "$program" -h
expect "--help without a display" 0 "$usage_first_line" "" -u DISPLAY timeout 10 "$program" --help
expect "--version" 0 "korrindemo $version" "" -u DISPLAY timeout 10 "$program" --version
[ "$(wc -l <"$work/out")" = 1 ] || fail "--version printed more than its line: $(cat "$work/out")"
for argument in --bogus -x --help=x --versions extra; do
  kind="unknown option"
  [[ "$argument" == -* ]] || kind="unexpected argument"
  expect "$argument" 2 "" "korrindemo: $kind $argument
$usage" timeout 10 "$program" "$argument"
done
expect "DISPLAY unset" 1 "" "$no_display: DISPLAY is not set" -u DISPLAY timeout 10 "$program"
expect "DISPLAY empty" 1 "" "$no_display: DISPLAY is not set" DISPLAY= timeout 10 "$program"
expect "DISPLAY=$nobody" 1 "" "$no_display: DISPLAY is \"$nobody\"" DISPLAY="$nobody" timeout 10 "$program"
echo "korrindemo_cmdline: all checks passed"
