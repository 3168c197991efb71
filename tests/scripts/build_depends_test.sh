#!/usr/bin/env bash
# The Debian package's Build-Depends (debian/control) and the packages that
# scripts/deps.sh installs do not contradict each other: every build
# dependency, or one of its alternatives, is among the names deps.sh
# installs (debhelper-compat comes with debhelper), so that a machine set up
# by deps.sh builds the package without anything else. And every program a
# unit test skips without ("... is not installed") is brought by a build
# dependency, so that the package build, which has nothing but those, runs
# every unit test.
#
#   tests/scripts/build_depends_test.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?the source folder}
control="$source_dir/debian/control"
# deps.sh without its comments: the names it installs and its own words.
installed=$(sed 's/#.*//' "$source_dir/scripts/deps.sh")

# The Build-Depends field, one clause a line, without versions, profiles or
# architectures.
clauses=$(sed -n '/^Build-Depends:/,/^[^ ]/{s/^Build-Depends://;/^[^ ]/d;p}' "$control" |
  tr ',' '\n' | sed 's/([^)]*)//g; s/<[^>]*>//g; s/\[[^]]*\]//g; s/:[a-z]*//g' | tr -s ' \t' ' ' |
  sed 's/^ //; s/ $//; s/ *| */|/g' | grep -v '^$')
[ -n "$clauses" ] || { echo "FAIL: no Build-Depends in $control" >&2; exit 1; }

failed=0
while IFS= read -r clause; do
  found=""
  IFS='|' read -ra alternatives <<<"$clause"
  for name in "${alternatives[@]}"; do
    [ "$name" != debhelper-compat ] || name=debhelper
    if grep -qwF -- "$name" <<<"$installed"; then found=$name; fi
  done
  if [ -z "$found" ]; then
    echo "FAIL: the build dependency '$clause' is not installed by scripts/deps.sh" >&2
    failed=1
  fi
done <<<"$clauses"

# The programs the unit tests start, and the package each comes in.
programs=(ffmpeg:ffmpeg ffprobe:ffmpeg convert:imagemagick)
skips=$(grep -rhoE 'GTEST_SKIP\(\) << "[^"]*not installed"' "$source_dir/tests" --include='*.cpp' | sed 's/.*<< "//; s/"$//')
[ -n "$skips" ] || { echo "FAIL: no unit test skips for a missing program; is the test's pattern stale?" >&2; failed=1; }
while IFS= read -r reason; do
  [ -n "$reason" ] || continue
  named=0
  for entry in "${programs[@]}"; do
    program=${entry%%:*} package=${entry#*:}
    grep -qw -- "$program" <<<"$reason" || continue
    named=1
    grep -qx -- "$package" <<<"$(tr '|' '\n' <<<"$clauses")" ||
      { echo "FAIL: a unit test skips when $program is missing ('$reason'), but $package is not in Build-Depends" >&2; failed=1; }
  done
  [ "$named" = 1 ] || { echo "FAIL: a unit test skips for '$reason', a program this test does not know" >&2; failed=1; }
done <<<"$skips"
[ "$failed" = 0 ] && echo "build_depends_test: $(wc -l <<<"$clauses") build dependencies, each installed by scripts/deps.sh; the programs the unit tests need among them"
exit "$failed"
