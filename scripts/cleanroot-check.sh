#!/usr/bin/env bash
# Usage: scripts/cleanroot-check.sh DEB [RELEASE [SCRATCH_FOLDER]]
#
# Installs the Debian package where none of the project's packages is: a
# fresh root of a Debian release (bookworm or trixie; by default the host's
# own, since a package is made on the release it is installed on) made with
# debootstrap (minbase) from the mirror the host's apt uses. There `apt
# install ./korrindemo_*.deb` must pull what the package needs (and no -dev
# package or compiler); korrindemo, started by name as an ordinary user, must
# show its main window on the host's Xvfb (whose socket folder is
# bind-mounted into the root); Alt+E must end it with status 0; then `apt
# remove korrindemo` must leave none of the files `dpkg -L` listed, nor a
# folder the package brought. KORRIN_CLEANROOT_SCREENSHOT=<file> keeps a
# picture of the main window. Needs root, debootstrap, Xvfb and xdotool on the
# host and a reachable mirror; CI does not run it.
#   scripts/cleanroot-check.sh <korrindemo_*.deb> [bookworm|trixie] [scratch folder]
# The scratch folder (a new one under /var/tmp by default) is removed at the
# end unless KORRIN_KEEP_ROOT=1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/usage.inc"
for argument in "$@"; do check_option "$argument"; done
[ $# -ge 1 ] || usage_error "the package to install is missing"
[ $# -le 3 ] || usage_error "a package, a release and a scratch folder at most"
source "$here/release.inc"
if [ $# -ge 2 ]; then
  release=$2
  release_name_of "$release" >/dev/null || usage_error "unknown release $release: $(known_releases_text) are known"
else
  read_release || usage_error "this is $release_name, not $(known_releases_text): name the release"
  release=$release_codename
fi
[ "$(id -u)" = 0 ] || { echo "cleanroot-check.sh needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
for tool in debootstrap Xvfb xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "cleanroot-check.sh needs $tool (apt-get install debootstrap xvfb xdotool x11-utils)" >&2; exit 1; }
done
# The host's X server, one of our own.
if [ -z "${KORRIN_CLEANROOT_XVFB:-}" ]; then
  KORRIN_CLEANROOT_XVFB=1 exec bash "$here/with-xvfb.sh" bash "$0" "$@"
fi

deb=$(realpath "$1")
if [ $# -ge 3 ]; then
  mkdir -p "$3"
  scratch=$(realpath "$3")
else
  scratch=$(mktemp -d /var/tmp/korrin-cleanroot.XXXXXX)
fi
display=${DISPLAY#:}
source "$here/debian-root.inc"
trap remove_root EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
step() { echo; echo "== $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

echo
make_root "$release" || fail "debootstrap failed"
bind proc /proc -t proc
bind /dev /dev --bind
bind /dev/pts /dev/pts --bind
bind /tmp/.X11-unix /tmp/.X11-unix --bind
cp "$deb" "$root/tmp/"
name=$(basename "$deb")

step "the root before: $(in_root dpkg-query -W -f='${Package}\n' | wc -l) packages"
in_root dpkg-query -W -f='${Package}\n' | sort >"$scratch/packages.before"
in_root find / -xdev -type d | sort >"$scratch/folders.before"
in_root apt-get update -qq
in_root useradd -m player

step "apt install ./$name"
(cd "$root/tmp" && in_root sh -c "cd /tmp && apt install -y ./$name") 2>&1 | grep -v "^debconf: " || fail "apt install failed"
in_root dpkg-query -W -f='${Package}\n' | sort >"$scratch/packages.after"
added=$(comm -13 "$scratch/packages.before" "$scratch/packages.after")
echo "-- $(wc -l <<<"$added") packages added"
! grep -E -- '-dev$|^(gcc|g\+\+|cpp|clang)(-[0-9]+)?$' <<<"$added" || fail "a -dev package or a compiler was installed"
in_root dpkg -L korrindemo | sort >"$scratch/package.files"
echo "-- the package's files and folders: $(wc -l <"$scratch/package.files")"

step "korrindemo started by name as the user player (login PATH), DISPLAY=:$display, ALSOFT_DRIVERS=null"
for name in korrindemo KEST_W95; do
  in_root runuser -l player -c "command -v $name" || fail "$name is not on the user's PATH"
done
launcher_runs player || fail "the launcher did not run as it should"

step "apt remove korrindemo"
in_root apt remove -y korrindemo 2>&1 | grep -v "^debconf: "
mapfile -t left < <(paths_left "$scratch/package.files")
if in_root dpkg-query -W -f='${Status}\n' korrindemo >"$scratch/status" 2>&1; then
  echo "-- dpkg still knows korrindemo: $(cat "$scratch/status")"
else
  echo "-- dpkg no longer knows korrindemo: $(cat "$scratch/status")"
fi
if [ ${#left[@]} -gt 0 ]; then
  printf '  %s\n' "${left[@]}"
  fail "${#left[@]} of the package's files or folders are left behind"
fi
echo "-- none of the $(wc -l <"$scratch/package.files") paths that dpkg -L listed is left, but the folders that were there before or that other packages hold"
echo "== clean-root check passed on $(release_name_of "$release")"
