#!/usr/bin/env bash
# Every script of scripts/ and bench/ is executable, answers --help and -h
# with its usage and status 0, and an unknown option with its usage on
# standard error and status 2, and in all three cases does nothing else: in
# a copy of the scripts, with stand-ins for the commands they install, build,
# test and start things with that write down each call, no stand-in is called
# and no file appears.
#
#   tests/scripts/options_test.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?the source folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree"
cp -r "$source_dir/scripts" "$source_dir/bench" "$tree/"
calls="$work/calls"
stand_ins="$work/bin"
mkdir -p "$stand_ins"
for command in apt-get apt sudo dpkg-query cmake ctest make ninja Xvfb xvfb-run xdpyinfo xdotool \
  clang clang++ taskset nm objdump python3; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$command" "$calls" >"$stand_ins/$command"
  chmod +x "$stand_ins/$command"
done
before=$(cd "$tree" && find . | sort)

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# Runs a script of the copy with arguments; sets status, and out and err
# (the files of its standard output and error).
run() {
  out="$work/out"
  err="$work/err"
  rm -f "$calls"
  status=0
  (cd "$tree" && DISPLAY=:0 PATH="$stand_ins:$PATH" bash "$@" >"$out" 2>"$err") || status=$?
}

# Nothing was called and no file appeared.
no_work() {
  if [ -s "$calls" ]; then
    fail "$*: called $(tr '\n' ';' <"$calls")"
  fi
  after=$(cd "$tree" && find . | sort)
  if [ "$after" != "$before" ]; then
    fail "$*: made files: $(comm -13 <(echo "$before") <(echo "$after") | tr '\n' ' ')"
    rm -rf "$tree" && mkdir -p "$tree" && cp -r "$source_dir/scripts" "$source_dir/bench" "$tree/"
  fi
}

scripts=$(cd "$tree" && ls scripts/*.sh bench/*.sh)
[ -n "$scripts" ] || fail "no scripts in $source_dir"
for script in $scripts; do
  # The README starts them as ./scripts/... and ./bench/... too.
  [ -x "$source_dir/$script" ] || fail "$script is not executable"
  for help in --help -h; do
    run "$script" "$help"
    [ "$status" = 0 ] || fail "$script $help: status $status: $(head -n 3 "$err")"
    grep -q "^Usage: $script" "$out" || fail "$script $help: no usage on standard output: $(head -n 3 "$out")"
    [ ! -s "$err" ] || fail "$script $help: wrote on standard error: $(head -n 3 "$err")"
    no_work "$script $help"
  done
  run "$script" --no-such-option
  [ "$status" = 2 ] || fail "$script --no-such-option: status $status, not 2"
  grep -q -- "--no-such-option" "$err" || fail "$script --no-such-option: the option is not named on standard error"
  grep -q "^Usage: $script" "$err" || fail "$script --no-such-option: no usage on standard error: $(head -n 3 "$err")"
  [ ! -s "$out" ] || fail "$script --no-such-option: wrote on standard output: $(head -n 3 "$out")"
  no_work "$script --no-such-option"
done
[ "$failed" = 0 ] && echo "options_test: $(echo "$scripts" | wc -w) scripts checked"
exit "$failed"
