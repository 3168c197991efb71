#!/usr/bin/env bash
# KEST_W95's log "debug.err", with no display to open so that the run ends at
# once after logging "init_instance failed":
# - a FIFO named debug.err does not hang the program (status 1, not the
#   timeout's 124), neither a symbolic link nor a hard link is written
#   through, and standard error says in one more line that the log is not
#   kept;
# - started by an ordinary user from a folder the user may not write to (the
#   installed package folder, or any other), the log is kept in
#   $XDG_STATE_HOME/korrindemo, or ~/.local/state/korrindemo when that
#   variable is unset, and the folder started from is left as it was;
# - a state folder that others may write to, with a log in it anyone may
#   write, is not used, and one line says why; a state folder that cannot be
#   made is named with mkdir's own reason.
# Exits 0 on success.
set -euo pipefail

program="${KORRIN_PACKAGE_DIR:?}/demo3/KEST_W95"
source "$(dirname "$0")/kest_sdl_common.inc"

# Runs the program without a display in the current folder with the given env
# arguments; 8 s only marks a hang.
run_without_display() {  # what, then env arguments
  local what=$1
  shift
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "$@" timeout 8 "$program" >"$work/out" 2>"$work/err" ||
    status=$?
  [ "$status" != 124 ] || fail "$what: still running after 8 s"
  [ "$status" = 1 ] || fail "$what: exit status $status: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "$what: standard output: $(cat "$work/out")"
  return 0
}

expect_err_lines() {  # what, the number of lines standard error must hold
  [ "$(wc -l <"$work/err")" = "$2" ] || fail "$1: standard error: $(cat "$work/err")"
}

# Something other than a regular file in the log's place.
mkdir "$work/run"
cd "$work/run"
mkfifo debug.err
run_without_display "FIFO"
[ -p debug.err ] || fail "FIFO: debug.err is no longer a FIFO"
expect_err_lines "FIFO" 2
grep -qx 'KEST_W95: debug.err is not written: it is not a regular file' "$work/err" ||
  fail "FIFO: no line about the log: $(cat "$work/err")"

rm debug.err
echo "someone else's file" >"$work/victim"
cp "$work/victim" "$work/victim.before"
ln -s ../victim debug.err
run_without_display "symbolic link"
cmp -s "$work/victim" "$work/victim.before" || fail "symbolic link: written through: $(cat "$work/victim")"
[ -L debug.err ] || fail "symbolic link: debug.err is no longer a link"
expect_err_lines "symbolic link" 2
grep -qx 'KEST_W95: debug.err is not written: it is not a regular file' "$work/err" ||
  fail "symbolic link: no line about the log: $(cat "$work/err")"

rm debug.err
ln "$work/victim" debug.err
run_without_display "hard link"
cmp -s "$work/victim" "$work/victim.before" || fail "hard link: written through: $(cat "$work/victim")"
[ "$(stat -c %h debug.err)" = 2 ] || fail "hard link: debug.err is no longer a second name of the victim"
expect_err_lines "hard link" 2
grep -qx 'KEST_W95: debug.err is not written: it is a hard link' "$work/err" ||
  fail "hard link: no line about the log: $(cat "$work/err")"

# An ordinary user in a folder that takes no files. As root (who may write
# anywhere) the runs are made as the user nobody.
chmod 755 "$work"
mkdir -m 777 "$work/open"
mkdir "$work/readonly"
echo "an old log nobody may change" >"$work/readonly/debug.err"
chmod 555 "$work/readonly"
as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  # The build may lie where nobody cannot reach it (a checkout in /root), so
  # nobody runs a copy, in a folder of root's as the installed one is.
  mkdir -m 755 "$work/package" "$work/package/demo3"
  cp "$program" "$work/package/demo3/"
  program="$work/package/demo3/KEST_W95"
fi

ordinary_run() {  # what, folder, state folder expected, then env arguments
  local what=$1 folder=$2 state=$3
  shift 3
  local before
  before=$(ls -la --time-style=full-iso "$folder")
  cd "$folder"
  run_without_display "$what" "$@" "${as_user[@]}"
  cd "$work"
  expect_err_lines "$what" 1
  [ "$(cat "$state/debug.err" 2>/dev/null)" = "init_instance failed" ] ||
    fail "$what: $state/debug.err holds: $(cat "$state/debug.err" 2>&1)"
  [ "$(stat -c %a "$state")" = 700 ] || fail "$what: $state has mode $(stat -c %a "$state")"
  [ "$(ls -la --time-style=full-iso "$folder")" = "$before" ] || fail "$what: $folder changed"
}

ordinary_run "read-only folder, XDG_STATE_HOME set" "$work/readonly" "$work/open/xdg/korrindemo" \
  HOME="$work/open/home" XDG_STATE_HOME="$work/open/xdg"
ordinary_run "read-only folder, XDG_STATE_HOME unset" "$work/readonly" "$work/open/home/.local/state/korrindemo" \
  -u XDG_STATE_HOME HOME="$work/open/home"
if [ "$(id -u)" = 0 ]; then
  # The package folder as installed: it belongs to root.
  ordinary_run "package folder" "$(dirname "$program")" "$work/open/pkgstate/korrindemo" \
    HOME="$work/open/home" XDG_STATE_HOME="$work/open/pkgstate"
fi

# A state folder anyone may write to, holding a log anyone may write (made by
# the test: another user's when the test runs as root), in a folder of the
# user's.
shared="$work/open/shared"
mkdir -p "$shared/korrindemo"
if [ "$(id -u)" = 0 ]; then chown 65534:65534 "$shared"; fi
chmod 755 "$shared"
echo "someone else's log" >"$shared/korrindemo/debug.err"
chmod 666 "$shared/korrindemo/debug.err"
chmod 777 "$shared/korrindemo"
cp "$shared/korrindemo/debug.err" "$work/shared.before"
cd "$work/readonly"
run_without_display "shared state folder" HOME="$work/open/home" XDG_STATE_HOME="$shared" "${as_user[@]}"
cd "$work"
expect_err_lines "shared state folder" 2
grep -qxF -e "KEST_W95: $shared/korrindemo/debug.err is not written: the folder $shared/korrindemo belongs to another user" \
  -e "KEST_W95: $shared/korrindemo/debug.err is not written: others may write to the folder $shared/korrindemo" "$work/err" ||
  fail "shared state folder: no line why: $(cat "$work/err")"
cmp -s "$shared/korrindemo/debug.err" "$work/shared.before" ||
  fail "shared state folder: the log in it was written: $(cat "$shared/korrindemo/debug.err")"

# A home where the state folder cannot be made: the line says why mkdir failed.
cd "$work/readonly"
run_without_display "no home" -u XDG_STATE_HOME HOME=/nonexistent "${as_user[@]}"
cd "$work"
expect_err_lines "no home" 2
grep -qx "KEST_W95: /nonexistent/.local/state/korrindemo/debug.err is not written: Permission denied" "$work/err" ||
  fail "no home: $(cat "$work/err")"
chmod 755 "$work/readonly"
echo "kest_prog_ownfiles: all checks passed"
