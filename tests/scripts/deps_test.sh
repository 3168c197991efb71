#!/usr/bin/env bash
# scripts/deps.sh on each kind of system, told by its os-release file: on
# Debian 12 and 13 it names the release in its one line and installs; on any
# other system it says which releases it is written for and installs anyway;
# with nothing missing it says nothing. Runs a copy of the script with
# stand-ins for dpkg-query (every package missing, or none), apt-get and sudo
# that write down each call.
#
#   tests/scripts/deps_test.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?the source folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir/scripts" "$work/"
calls="$work/calls"
stand_ins="$work/bin"
mkdir -p "$stand_ins"
for command in apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$command" "$calls" >"$stand_ins/$command"
done
# No release it does not know has FLTK 1.4.
printf '#!/bin/sh\nexit 100\n' >"$stand_ins/apt-cache"
# Every package is missing, unless $work/installed exists.
printf '#!/bin/sh\n[ -e "%s" ] && echo "install ok installed"\nexit 0\n' "$work/installed" >"$stand_ins/dpkg-query"
chmod +x "$stand_ins"/*
packages=$(sed -n '/^PACKAGES=(/,/^)/p' "$source_dir/scripts/deps.sh" | grep -v '^ *#' | sed '1d;$d' | wc -w)

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# Runs the copy of deps.sh on a system described by an os-release text; sets
# status, out and err (its standard output and error as text) and installed
# (the package names apt-get was asked to install).
run_on() {  # os-release text
  rm -f "$work/os-release"
  [ -z "$1" ] || printf '%s\n' "$1" >"$work/os-release"
  rm -f "$calls"
  status=0
  KORRIN_OS_RELEASE="$work/os-release" PATH="$stand_ins:$PATH" \
    bash "$work/scripts/deps.sh" >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  installed=$(sed -n 's/.*apt-get install -y -qq --no-install-recommends //p' "$calls" 2>/dev/null || true)
}

bookworm='PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"
VERSION_ID="12"
VERSION_CODENAME=bookworm
ID=debian'
trixie='PRETTY_NAME="Debian GNU/Linux 13 (trixie)"
VERSION_ID="13"
VERSION_CODENAME=trixie
ID=debian'
# Each known release, its name, and the launcher's toolkit it gets: FLTK 1.4
# where the release has it.
known=(
  "$bookworm|Debian 12 \"bookworm\"|libfltk1.3-dev|libfltk1.4-dev"
  "$trixie|Debian 13 \"trixie\"|libfltk1.4-dev|libfltk1.3-dev"
)
for case in "${known[@]}"; do
  IFS='|' read -r name fltk other <<<"${case#*|}"
  run_on "${case%%|*}"
  grep -qw "$fltk" <<<"$installed" || fail "$name: no $fltk among $installed"
  grep -qw "$other" <<<"$installed" && fail "$name: $other among $installed"
  [ "$status" = 0 ] || fail "$name: status $status: $err"
  [ "$out" = "deps.sh: installing $packages $name packages: $installed" ] ||
    fail "$name: the line is not the one expected: $out"
  [ -z "$err" ] || fail "$name: wrote on standard error: $err"
  [ "$(wc -w <<<"$installed")" = "$packages" ] || fail "$name: asked apt-get for: $installed"
  grep -qw libclang-rt-dev <<<"$installed" || fail "$name: no libclang-rt-dev among $installed"
done

# Systems it is not written for: it says so, names the system, and installs.
unknown=(
  'PRETTY_NAME="Debian GNU/Linux 11 (bullseye)"
VERSION_ID="11"
VERSION_CODENAME=bullseye
ID=debian|Debian GNU/Linux 11 (bullseye)'
  'PRETTY_NAME="Debian GNU/Linux trixie/sid"
ID=debian|Debian GNU/Linux trixie/sid'
  'PRETTY_NAME="Ubuntu 24.04.1 LTS"
VERSION_ID="24.04"
VERSION_CODENAME=noble
ID=ubuntu|Ubuntu 24.04.1 LTS'
  "|a system without $work/os-release"
)
for case in "${unknown[@]}"; do
  name=${case#*|}
  run_on "${case%%|*}"
  [ "$status" = 0 ] || fail "$name: status $status: $err"
  [ "$err" = "deps.sh: written for Debian 12 \"bookworm\" and 13 \"trixie\", not $name; trying anyway" ] ||
    fail "$name: the warning is not the one expected: $err"
  [ "$out" = "deps.sh: installing $packages packages on $name: $installed" ] ||
    fail "$name: the line is not the one expected: $out"
  [ "$(wc -w <<<"$installed")" = "$packages" ] || fail "$name: asked apt-get for: $installed"
done

# Nothing missing: nothing said, nothing called.
touch "$work/installed"
run_on "$trixie"
[ "$status" = 0 ] && [ -z "$out$err" ] || fail "nothing missing: status $status, said: $out$err"
[ ! -e "$calls" ] || fail "nothing missing: called $(tr '\n' ';' <"$calls")"

[ "$failed" = 0 ] && echo "deps_test: $packages packages, $((${#known[@]} + ${#unknown[@]} + 1)) systems"
exit "$failed"
