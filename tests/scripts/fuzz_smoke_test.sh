#!/usr/bin/env bash
# scripts/test.sh's fuzz smoke runs, in a copy of the script whose set-up,
# build and ctest steps are stand-ins, over three stand-in fuzz targets:
# - the runs go side by side: each target waits until all three have
#   started, and gives up (a failure) when it is left alone;
# - each gets KORRIN_FUZZ_SECONDS and its own fresh copy of its seeds, and
#   ends in one line in the order of the targets' names;
# - a crash of one ends the script with status 1 and that target's last 40
#   lines, after the lines of the others;
# and the script's steps: each says when it starts, a passing run ends on
# "all tests passed", and a failed step is named on standard error with the
# steps it leaves unrun, which do not start; the tests run with a home and a
# runtime folder of their own, removed at the end.
#
#   tests/scripts/fuzz_smoke_test.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?the source folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/build-fuzz/tests/a_fuzz_seeds" "$work/bin"
cp "$source_dir/scripts/test.sh" "$tree/scripts/"
cp "$source_dir/scripts/usage.inc" "$tree/scripts/" 2>/dev/null || true
: >"$tree/scripts/deps.sh"
cat >"$tree/scripts/build.sh" <<'STUB'
case $1 in main) mkdir -p build ;; *) mkdir -p "build-$1" ;; esac
STUB
printf '#!/bin/sh\necho "$HOME $XDG_RUNTIME_DIR" >"$FAKE_DIR/ctest.home"\n[ -z "$FAKE_CTEST_FAIL" ] || { echo "Errors while running CTest"; exit 8; }\n' >"$work/bin/ctest"
chmod +x "$work/bin/ctest"
echo seed >"$tree/build-fuzz/tests/a_fuzz_seeds/one"

# The stand-in fuzz target: waits for the other two, checks its arguments,
# and then ends as $FAKE_CRASH says (the name of the target that crashes).
for name in a_fuzz b_fuzz c_fuzz; do
  cat >"$tree/build-fuzz/tests/$name" <<'FAKE'
#!/usr/bin/env bash
name=$(basename "$0")
touch "$FAKE_DIR/started.$name"
for _ in $(seq 1 300); do
  [ "$(ls "$FAKE_DIR" | grep -c '^started\.')" -ge 3 ] && break
  sleep 0.1
done
[ "$(ls "$FAKE_DIR" | grep -c '^started\.')" -ge 3 ] || { echo "$name ran alone"; exit 1; }
[[ " $* " == *" -max_total_time=7 "* ]] || { echo "$name: no -max_total_time=7 in: $*"; exit 1; }
if [ "$name" = a_fuzz ]; then
  corpus=${!#}
  [ -f "$corpus/one" ] && [ "$corpus" != "${0}_seeds" ] || { echo "a_fuzz: no fresh copy of its seeds: $corpus"; exit 1; }
fi
if [ "$name" = "${FAKE_CRASH:-}" ]; then
  for i in $(seq 1 50); do echo "crash line $i"; done
  exit 77
fi
echo "stat::number_of_executed_units: 1234"
FAKE
  chmod +x "$tree/build-fuzz/tests/$name"
done

# Runs the copy of test.sh; sets status, out and err.
run() {
  rm -rf "$work/fake" "$tree/build-fuzz/smoke"
  mkdir -p "$work/fake"
  out="$work/out"
  err="$work/err"
  status=0
  (cd "$tree" && FAKE_DIR="$work/fake" KORRIN_FUZZ_SECONDS=7 PATH="$work/bin:$PATH" "$@" \
    bash scripts/test.sh >"$out" 2>"$err") || status=$?
}

run env
[ "$status" = 0 ] || fail "status $status with no crash: $(cat "$out" "$err")"
lines=$(grep '^-- ' "$out" | sed 's/ in [0-9]* s/ in N s/' || true)
expected="-- a_fuzz: 1234 runs in N s from its seeds, no crash
-- b_fuzz: 1234 runs in N s, no crash
-- c_fuzz: 1234 runs in N s, no crash"
[ "$lines" = "$expected" ] || fail "the smoke lines with no crash: $lines; logs: $(cat "$tree"/build-fuzz/smoke/*.log)"
tail -n 1 "$out" | grep -q "all tests passed: the 6 steps in " || fail "no \"all tests passed\" at the end"
[ "$(grep -o '^== \[[0-9]/[0-9]\]' "$out" | tr '\n' ' ')" = "== [1/6] == [2/6] == [3/6] == [4/6] == [5/6] == [6/6] " ] ||
  fail "the steps' lines: $(grep '^==' "$out")"
[ ! -s "$err" ] || fail "a passing run wrote on standard error: $(cat "$err")"
# The tests ran with a home and a runtime folder of their own, gone at the end.
read -r test_home test_runtime <"$work/fake/ctest.home"
[ "$test_home" != "$HOME" ] && [ -n "$test_runtime" ] && [ "$test_runtime" != "${XDG_RUNTIME_DIR:-}" ] ||
  fail "the tests ran with HOME $test_home and XDG_RUNTIME_DIR $test_runtime"
[ ! -e "$test_home" ] && [ ! -e "$test_runtime" ] || fail "the tests' home $test_home stays"

run env FAKE_CTEST_FAIL=1
[ "$status" = 8 ] || fail "status $status, not ctest's 8, when the tests fail"
grep -qx "== test.sh: step 2/6, unit and end-to-end tests, failed after [0-9]* min [0-9]* s; not run: sanitizer build; unit tests under ASan + UBSan; fuzz build and seed corpus runs; fuzz smoke runs" "$err" ||
  fail "the failed step and those not run are not named: $(cat "$err")"
if grep -q '^== \[3/6\]' "$out"; then fail "a step started after the tests failed"; fi

run env FAKE_CRASH=b_fuzz
[ "$status" = 1 ] || fail "status $status, not 1, with a crash"
lines=$(grep '^-- ' "$out" | sed 's/ in [0-9]* s/ in N s/; s/after [0-9]* s/after N s/' || true)
expected="-- a_fuzz: 1234 runs in N s from its seeds, no crash
-- b_fuzz: FAILED after N s (exit status 77, no final stats)
-- c_fuzz: 1234 runs in N s, no crash"
[ "$lines" = "$expected" ] || fail "the smoke lines with a crash: $lines"
grep -q "^crash line 11$" "$err" && grep -q "^crash line 50$" "$err" || fail "not the crash's last 40 lines: $(cat "$err")"
if grep -q "^crash line 10$" "$err"; then fail "more than the crash's last 40 lines"; fi
grep -q "build-fuzz/smoke/b_fuzz.log" "$err" || fail "the crash's log is not named"
if grep -q "all tests passed" "$out"; then fail "\"all tests passed\" after a crash"; fi
grep -q "^== test.sh: step 6/6, fuzz smoke runs, failed after .*; not run: nothing$" "$err" ||
  fail "the failed fuzz step is not named: $(tail -n 2 "$err")"

[ "$failed" = 0 ] && echo "fuzz_smoke_test: all checks passed"
exit "$failed"
