#!/usr/bin/env bash
# The launcher finds its package folder from its own file, and from nowhere
# else: not from the current folder, whatever hides the file's path. Each
# case starts a copy of the package on which the first-run setup is due, from
# a current folder that holds a setup of its own, and sees which of the two
# runs, and what the program says on standard error. Runs under its own X
# server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_own_folder
source "$(dirname "$0")/korrindemo_common.inc"

[ -x "$package/korrindemo" ] || fail "no korrindemo in $package"
command -v unshare >/dev/null || fail "no unshare"
command -v cc >/dev/null || fail "no C compiler for the marker programs"
# Without /proc a script cannot run (its interpreter opens it as /dev/fd/N),
# so the setups are small programs: each appends its name to $work/ran.
marker() {  # name, out
  printf '#include <stdio.h>\nint main(void){FILE*f=fopen("%s","a");if(!f)return 1;fputs("%s\\n",f);return fclose(f)!=0;}\n' \
    "$work/ran" "$1" | cc -x c -o "$2" - || fail "cannot build the marker $1"
}
export KORRIN_DRIVE_C="$work/drive_c"  # no "Program Files\korrindemo": setup is due
mkdir -p "$KORRIN_DRIVE_C" "$work/foreign/setup"
marker foreign "$work/foreign/setup/setup"

# A package whose folder's real path is over 4,096 characters, reached through
# two short links ($work/short/deeper): no one link may be longer than that.
deep_package() {
  local level name half
  name=$(printf 'd%.0s' $(seq 1 200))
  (
    cd "$work"
    mkdir long
    cd long
    for level in $(seq 1 24); do
      mkdir "$name"
      cd "$name"
      [ "$level" = 12 ] && half=$PWD && ln -s "$PWD" "$work/short"
    done
    cp -r "$package" pkg
    rm -rf pkg/setup
    mkdir pkg/setup
    marker package pkg/setup/setup
    ln -s "${PWD#"$half"/}/pkg" "$half/deeper"
    [ $(( ${#PWD} )) -gt 4096 ] || fail "the deep package's path is only ${#PWD} characters"
  )
}

app="$work/Korrin Demo"
cp -r "$package" "$app"
rm -rf "$app/setup"
mkdir "$app/setup"
marker package "$app/setup/setup"
deep_package

# Starts the launcher from the foreign folder, waits for its main window, lets
# a started setup write its line, and ends it by "&Exit".
run() {  # what, command...
  local what=$1
  shift
  rm -f "$work/ran"
  : >"$work/log"
  (cd "$work/foreign" && ALSOFT_DRIVERS=null exec "$@") >"$work/log" 2>&1 &
  pid=$!
  local main
  main=$(await window_of Main) || fail "$what: the main window did not appear"
  focus "$main"
  read -r ox oy _ _ < <(geometry "$main")
  sleep 1
  click 524 388
  await_end
  if grep -q foreign "$work/ran" 2>/dev/null; then fail "$what: the current folder's setup started"; fi
}

# Hides /proc behind an empty file system in a mount namespace of its own: in
# a user namespace too, so that an ordinary user may do it; root alone where
# no user namespace may be made (inside a chroot, as the release check runs
# the tests). Where neither can be made, the cases without /proc are left out.
hide_proc='mount -t tmpfs none /proc && exec "$@"'
if unshare -rm sh -c "$hide_proc" sh true 2>/dev/null; then
  no_proc=(unshare -rm sh -c "$hide_proc" sh)
elif unshare -m sh -c "$hide_proc" sh true 2>/dev/null; then
  no_proc=(unshare -m sh -c "$hide_proc" sh)
else
  no_proc=()
  echo "korrindemo_own_folder: no mount namespace can be made here; the cases without /proc are left out"
fi
without_proc() {  # what, command...: run as run does, without /proc, when it can be
  local what=$1
  shift
  [ ${#no_proc[@]} -gt 0 ] || return 1
  run "$what" "${no_proc[@]}" "$@"
}

expect_package_setup() {  # what
  [ "$(cat "$work/ran" 2>/dev/null)" = package ] || fail "$1: the package's setup did not start"
  # (Debian 13's fontconfig was seen to print "out of memory" errors in the
  # release check's root when the launcher ran at the long path; only the
  # launcher's own lines count here.)
  ! grep -q '^korrindemo:' "$work/log" || fail "$1: the launcher said: $(cat "$work/log")"
  echo "$1: the package's own setup started"
}

without_proc "without /proc" "$app/korrindemo" && expect_package_setup "without /proc"

run "at a long path" "$work/short/deeper/korrindemo"
expect_package_setup "at a long path"

without_proc "at a long path without /proc" "$work/short/deeper/korrindemo" &&
  expect_package_setup "at a long path without /proc"

without_proc "by a relative name without /proc" sh -c 'cd "$1" && exec ./korrindemo' sh "$app" &&
  expect_package_setup "by a relative name without /proc"

# Started by the dynamic loader, the kernel's name is the loader's file; the
# name the program was started by is still its own.
loader=$(readelf -l "$app/korrindemo" | sed -n 's/.*program interpreter: \(.*\)\]$/\1/p')
[ -x "$loader" ] || fail "no program interpreter found"
run "through the loader" "$loader" "$app/korrindemo"
expect_package_setup "through the loader"
without_proc "through the loader without /proc" "$loader" "$app/korrindemo" &&
  expect_package_setup "through the loader without /proc"

# The program's file deleted since it started (run through the descriptor
# that still holds it): nothing leads to it any more, so nothing may start,
# the main window still opens, and one line says why.
cp "$app/korrindemo" "$app/korrindemo.old"
run "deleted" bash -c 'exec 3<"$1" && rm "$1" && exec /dev/fd/3' sh "$app/korrindemo.old"
[ ! -e "$work/ran" ] || fail "deleted: a setup started: $(cat "$work/ran")"
grep -q "^korrindemo: .*nothing of the package will be started" "$work/log" || fail "deleted: not the one line"
echo "deleted: $(cat "$work/log")"
