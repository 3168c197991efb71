#!/usr/bin/env bash
# The Debian package's Build-Depends (debian/control) and the packages that
# scripts/deps.sh installs do not contradict each other: every build
# dependency, or one of its alternatives, is among the names deps.sh
# installs (debhelper-compat comes with debhelper), so that a machine set up
# by deps.sh builds the package without anything else.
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
[ "$failed" = 0 ] && echo "build_depends_test: $(wc -l <<<"$clauses") build dependencies, each installed by scripts/deps.sh"
exit "$failed"
