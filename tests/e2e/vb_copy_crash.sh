#!/usr/bin/env bash
# The install copy (vb::FileCopy, run by e2e_launcher_filecopy) killed with
# SIGKILL by another process in the middle of a large copy, on each of its
# routes (a file without a name; where the file system has none, a file of a
# name of its own beside the destination), then run again: the destination is
# whole and nothing else is left beside it. And a copy stopped (SIGSTOP) half
# way while a second one runs, as another launcher's would be: the second
# leaves the first one's file alone, and the first, let go on, ends whole.
# Usage: vb_copy_crash.sh [MEGABYTES] (the size of the file copied, 128 by
# default)
# Runs under its own X server as every end-to-end test, though it needs none;
# exits 0 on success.
set -euo pipefail

test_name=vb_copy_crash
source "$(dirname "$0")/korrindemo_common.inc"

megabytes=${1:-128}
copier="$binary_dir/tests/e2e_launcher_filecopy"
[ -x "$copier" ] || fail "no $copier"
applet="$work/directx.cpl"
head -c "$((megabytes << 20))" /dev/urandom >"$applet"
system="$work/system"
mkdir "$system"

entries() { (cd "$system" && ls -A | tr '\n' ' '); }

# Waits until a copy has written 1 MiB or more to its file: one named as a
# copy on its way, or one without a name that the process holds open.
await_partial() {  # process, what
  local fd target size
  for _ in $(seq 1 1000); do
    kill -0 "$1" 2>/dev/null || fail "$2: the copy ended before it could be caught; give a larger size"
    for fd in /proc/"$1"/fd/*; do
      target=$(readlink "$fd" 2>/dev/null) || continue
      case $target in
        "$system"/directx.cpl.copy-* | "$system/#"*" (deleted)")
          size=$(stat -L -c %s "$fd" 2>/dev/null || echo 0)
          [ "$size" -ge 1048576 ] && return 0
          ;;
      esac
    done
    sleep 0.005
  done
  fail "$2: the copy never got under way"
}

# The empty applet that the install copy replaces.
start_over() {
  rm -rf "$system"
  mkdir "$system"
  : >"$system/directx.cpl"
}

for route in unnamed named; do
  options=()
  [ "$route" = named ] && options=(--no-unnamed-files)
  start_over
  "$copier" "${options[@]}" "$applet" "$system/directx.cpl" &
  copy=$!
  await_partial "$copy" "$route"
  kill -KILL "$copy"
  status=0
  { wait "$copy"; } 2>/dev/null || status=$?
  [ "$status" = 137 ] || fail "$route: the copy ended with $status, not by SIGKILL"
  echo "$route: killed during the copy, the folder holds: $(entries)"
  "$copier" "${options[@]}" "$applet" "$system/directx.cpl" || fail "$route: the second copy failed"
  [ "$(entries)" = "directx.cpl " ] || fail "$route: after the second copy the folder holds: $(entries)"
  cmp -s "$applet" "$system/directx.cpl" || fail "$route: the copy is not whole"
done

# Only a copy on the second route has a name while it is written.
start_over
"$copier" --no-unnamed-files "$applet" "$system/directx.cpl" &
first=$!
await_partial "$first" "stopped copy"
kill -STOP "$first"
during=$(entries)
"$copier" --no-unnamed-files "$applet" "$system/directx.cpl" || { kill -CONT "$first"; fail "the second copy failed"; }
after=$(entries)
kill -CONT "$first"
[ "$after" = "$during" ] || fail "the stopped copy's file was removed: $during became $after"
wait "$first" || fail "the stopped copy failed once let go on"
[ "$(entries)" = "directx.cpl " ] || fail "after both copies the folder holds: $(entries)"
cmp -s "$applet" "$system/directx.cpl" || fail "after both copies the copy is not whole"
echo "vb_copy_crash: ok"
