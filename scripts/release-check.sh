#!/usr/bin/env bash
# Usage: scripts/release-check.sh RELEASE [SCRATCH_FOLDER]
#
# Sets up and tests this checkout on a fresh machine of a Debian release
# (bookworm or trixie), as a new user would: makes a root of RELEASE with
# debootstrap (minbase) from the mirror the host's apt uses, clones the
# checkout's HEAD into it (what is not committed is not in it), runs
# ./scripts/deps.sh there with the network, then the README's test command,
# ./scripts/test.sh, as an ordinary user made for it with umask 0002
# (scripts/test-as-user.sh), in a network namespace of its own, so that no X display
# of the host can be taken for one of its own. Ends with one line that says
# what passed, or which step failed (status 1). Needs root, debootstrap, git,
# unshare and a reachable mirror; takes the packages' download and a whole
# test run. CI runs it for trixie.
#   scripts/release-check.sh trixie
# The scratch folder (a new one under /var/tmp by default) holds the root and
# the set-up's log; it is removed at the end unless KORRIN_KEEP_ROOT=1.
# KORRIN_RELEASE_PACKAGES=FOLDER: after the tests, the Debian packages are
# made there too (scripts/make-deb.sh, without the unit tests) and their .deb
# files copied into FOLDER, for the apt repository (scripts/repo-check.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/usage.inc"
for argument in "$@"; do check_option "$argument"; done
[ $# -ge 1 ] || usage_error "the release is missing"
[ $# -le 2 ] || usage_error "a release and a scratch folder at most"
source "$here/release.inc"
release=$1
name=$(release_name_of "$release") || usage_error "unknown release $release: $(known_releases_text) are known"
[ "$(id -u)" = 0 ] || { echo "release-check.sh needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
for tool in debootstrap git unshare chroot; do
  command -v "$tool" >/dev/null || { echo "release-check.sh needs $tool (scripts/deps.sh installs them)" >&2; exit 1; }
done
checkout=$(git -C "$here/.." rev-parse --show-toplevel)
packages=""
[ -z "${KORRIN_RELEASE_PACKAGES:-}" ] || packages=$(realpath -m "$KORRIN_RELEASE_PACKAGES")
commit=$(git -C "$checkout" rev-parse HEAD)

if [ $# -ge 2 ]; then
  mkdir -p "$2"
  scratch=$(realpath "$2")
else
  scratch=$(mktemp -d /var/tmp/korrin-release.XXXXXX)
fi
source "$here/debian-root.inc"
trap remove_root EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
start=$SECONDS
# The time since the start, as "12 min 5 s".
took() { echo "$(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"; }
failed() {  # step
  echo "release-check.sh: $name: $1 failed after $(took)"
  exit 1
}

make_root "$release" || failed "debootstrap"
bind_system
echo "== git clone $checkout (HEAD $commit)"
[ -z "$(git -C "$checkout" status --porcelain --untracked-files=no)" ] ||
  echo "-- the checkout has changes that are not committed: they are not tested"
git clone --quiet --no-hardlinks "$checkout" "$root/root/korrindemo"
git -C "$root/root/korrindemo" checkout --quiet --detach "$commit"

echo "== ./scripts/deps.sh (its output in $scratch/deps.log)"
if ! run_step in_root bash -c 'cd /root/korrindemo && ./scripts/deps.sh' >"$scratch/deps.log" 2>&1; then
  tail -n 40 "$scratch/deps.log"
  failed "./scripts/deps.sh"
fi
grep '^deps.sh:' "$scratch/deps.log" || true
setup=$(took)

echo "== ./scripts/test.sh as an ordinary user, in a network namespace of its own"
run_step unshare --net chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
  bash -c 'cd /root/korrindemo && ./scripts/test-as-user.sh' || failed "./scripts/test.sh"
if [ -n "$packages" ]; then
  echo "== scripts/make-deb.sh there, without the unit tests (they ran above); the packages into $packages"
  run_step in_root bash -c 'cd /root/korrindemo && DEB_BUILD_OPTIONS=nocheck ./scripts/make-deb.sh /root/deb-build /root/deb-out' ||
    failed "scripts/make-deb.sh"
  mkdir -p "$packages"
  cp "$root"/root/deb-out/*.deb "$packages/"
  ls "$packages"
fi
echo "release-check.sh: $name: ./scripts/deps.sh and ./scripts/test.sh passed in $(took) (set-up $setup)"
