#!/usr/bin/env bash
# Usage: scripts/test-as-user.sh [USER]
#
# Runs the test command, ./scripts/test.sh, as a new user of Debian meets it:
# as root, installs what is needed (scripts/deps.sh), makes an ordinary user
# with a group of their own (korrintest unless USER is named; one that is
# there already is taken as it is), clones this checkout's HEAD into their
# home (what is not committed is not in it) and runs the test command there
# as that user, under Debian's umask 0002. Then counts the files the run
# left in /tmp and /var/tmp (those of the user) and in the user's
# home outside the clone: any at all fails the run, and so does a test
# command that did not run every one of its steps. Needs root; CI and
# scripts/release-check.sh run it.
set -euo pipefail
source "$(dirname "$0")/usage.inc"
for argument in "$@"; do check_option "$argument"; done
[ $# -le 1 ] || usage_error "one user at most"
user=${1:-korrintest}
cd "$(dirname "$0")/.."
[ "$(id -u)" = 0 ] || { echo "test-as-user.sh needs root (it makes the user)" >&2; exit 1; }
bash scripts/deps.sh

if ! id "$user" >/dev/null 2>&1; then
  useradd --create-home --user-group --shell /bin/bash "$user"
fi
home=$(getent passwd "$user" | cut -d: -f6)
clone="$home/korrindemo"
rm -rf "$clone"
git clone --quiet --no-hardlinks "$PWD" "$clone"
chown -R "$user:" "$clone"
# An X server that is not root's wants the folder of its sockets made.
install -d -m 1777 /tmp/.X11-unix

# What the user's files outside the clone, and theirs in the shared
# temporary folders, are before the run.
left() {
  # A folder of another user's that only they may write to cannot hold what
  # this user made (a Debian root of another run, whose users' ids may be the
  # same numbers, say).
  {
    find /tmp /var/tmp -xdev -type d ! -user "$user" ! -perm -o+w -prune -o -user "$user" -print 2>/dev/null
    find "$home" -path "$clone" -prune -o -print
  } | sort
}
before=$(left)

echo "== ./scripts/test.sh as $user ($(id "$user")), umask 0002, in $clone"
log="$home/test.log"
status=0
runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/local/bin:/usr/bin:/bin \
  LC_ALL=C.UTF-8 ${CI:+CI="$CI"} ${KORRIN_FUZZ_SECONDS:+KORRIN_FUZZ_SECONDS="$KORRIN_FUZZ_SECONDS"} \
  bash -c 'umask 0002 && cd "$1" && ./scripts/test.sh' test.sh "$clone" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
if [ "$status" = 0 ] && ! tail -n 1 "$log" | grep -q '^== all tests passed: the [0-9]* steps'; then
  echo "test-as-user.sh: ./scripts/test.sh ended without running all its steps" >&2
  status=1
fi
rm -f "$log"

new=$(comm -13 <(echo "$before") <(left))
count=$(grep -c . <<<"$new" || true)
echo "== left behind in /tmp, /var/tmp and $home (outside the clone): $count files"
if [ "$count" != 0 ]; then
  head -n 20 <<<"$new"
  status=1
fi
exit "$status"
