#!/usr/bin/env bash
# Usage: scripts/repo-check.sh BOOKWORM_PACKAGES TRIXIE_PACKAGES [SCRATCH_FOLDER]
#
# A user's whole life with the project's apt repository, in a fresh Debian 12
# root, with the packages made on each release: BOOKWORM_PACKAGES and
# TRIXIE_PACKAGES are folders holding korrindemo_*+deb12_*.deb and
# korrindemo_*+deb13_*.deb (their dbgsym packages too, if there). The
# repository is made with scripts/make-repo.sh and a throw-away key made for
# the run, and served to the root by file:.
#   1. Debian 12: the repository added as its sources file says (the public
#      key in /etc/apt/keyrings), `apt install korrindemo`, and the launcher
#      started by name as an ordinary user: its main window shows, Alt+E ends
#      it with status 0; then the installed package's autopkgtest.
#   2. A later version of both releases' packages published (the same
#      programs, repacked with a higher version): `apt upgrade` takes it.
#   3. The root's sources switched from bookworm to trixie, the repository's
#      included, as Debian's release notes say; `apt full-upgrade` must
#      upgrade korrindemo to the Debian 13 build, not remove it, and it must
#      start; then the autopkgtest again, on Debian 13.
#   4. `apt remove` leaves none of the package's files; `apt purge` leaves
#      dpkg nothing of it either.
#   5. A copy of the repository whose InRelease was changed after signing:
#      apt refuses it, and its words are shown.
# apt's whole output is in the scratch folder's apt.log. Ends with one line
# that says what passed, or which step failed (status 1).
# Needs root, debootstrap, reprepro, gpg, autopkgtest, Xvfb and xdotool on
# the host and a reachable mirror. CI runs it with the packages that the
# test command and the release check made.
#   scripts/repo-check.sh build/packages-bookworm build/packages-trixie
# The scratch folder (a new one under /var/tmp by default) is removed at the
# end unless KORRIN_KEEP_ROOT=1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/usage.inc"
for argument in "$@"; do check_option "$argument"; done
[ $# -ge 2 ] || usage_error "the folders of the Debian 12 and the Debian 13 packages are needed"
[ $# -le 3 ] || usage_error "two package folders and a scratch folder at most"
source "$here/release.inc"
[ "$(id -u)" = 0 ] || { echo "repo-check.sh needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
for tool in debootstrap git reprepro gpg autopkgtest Xvfb xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "repo-check.sh needs $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done
# The host's X server, one of our own.
if [ -z "${KORRIN_REPO_XVFB:-}" ]; then
  KORRIN_REPO_XVFB=1 exec bash "$here/with-xvfb.sh" bash "$0" "$@"
fi
display=${DISPLAY#:}
checkout=$(git -C "$here/.." rev-parse --show-toplevel)
arch=$(dpkg --print-architecture)

# The packages of each release, told by the release in their versions.
packages=()
for i in 0 1; do
  folder=${@:$((i + 1)):1}
  number=$((12 + i))
  found=("$folder"/korrindemo_*+deb${number}_"$arch".deb)
  [ -f "${found[0]}" ] && [ ${#found[@]} = 1 ] ||
    usage_error "$folder must hold one korrindemo_*+deb${number}_$arch.deb"
  packages+=("$(realpath "${found[0]}")")
  for dbgsym in "$folder"/korrindemo-dbgsym_*+deb${number}_"$arch".deb; do
    [ ! -f "$dbgsym" ] || packages+=("$(realpath "$dbgsym")")
  done
done

if [ $# -ge 3 ]; then
  mkdir -p "$3"
  scratch=$(realpath "$3")
else
  scratch=$(mktemp -d /var/tmp/korrin-repo.XXXXXX)
fi
source "$here/debian-root.inc"
# The throw-away key's agent ends with the run.
end_run() {
  [ ! -d "$scratch/gnupg" ] || gpgconf --homedir "$scratch/gnupg" --kill gpg-agent 2>/dev/null || true
  remove_root
}
trap end_run EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
start=$SECONDS
took() { echo "$(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"; }
step() { echo; echo "== $* ($(took))"; }
failed() {  # step
  echo "repo-check.sh: $1 failed after $(took)"
  exit 1
}
# The installed korrindemo's version, or nothing.
installed() { in_root dpkg-query -W -f='${db:Status-Status} ${Version}\n' korrindemo 2>/dev/null | sed -n 's/^installed //p'; }
# apt-get in the root, its whole output added to $scratch/apt.log; shown are
# its lines about korrindemo, its counts and its errors, or on failure its
# last 30 lines.
apt_in_root() {
  local status=0
  echo "== apt-get $*" >>"$scratch/apt.log"
  in_root apt-get -q -y -o Dpkg::Use-Pty=0 -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold \
    "$@" >"$scratch/apt-step.log" 2>&1 || status=$?
  cat "$scratch/apt-step.log" >>"$scratch/apt.log"
  grep -E 'korrindemo|^[0-9]+ upgraded|^(E|W|Err):' "$scratch/apt-step.log" | grep -vE '^ |^Get:|^debconf: ' || true
  [ "$status" = 0 ] || { tail -n 30 "$scratch/apt-step.log"; return "$status"; }
}

# --- The repository, signed with a key made for this run alone.
step "the repository: scripts/make-repo.sh with a throw-away key"
export GNUPGHOME="$scratch/gnupg"
mkdir -m 0700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key "korrindemo check <check@example.invalid>" ed25519 sign 1d 2>/dev/null
repo="$scratch/repo"
url=file:/srv/korrindemo
bash "$here/make-repo.sh" "$repo" check@example.invalid "$url" "${packages[@]}" || failed "make-repo.sh"
chmod -R a+rX "$repo"

make_root bookworm || failed "debootstrap"
bind proc /proc -t proc
bind /dev /dev --bind
bind /dev/pts /dev/pts --bind
bind /tmp/.X11-unix /tmp/.X11-unix --bind
bind "$repo" /srv/korrindemo --bind
in_root find / -xdev -type d | sort >"$scratch/folders.before"
in_root useradd -m player

# --- 1. Debian 12: the repository added, korrindemo installed and started.
step "Debian 12: the repository added as its sources file says; apt install korrindemo"
mkdir -p "$root/etc/apt/keyrings"
install -m 0644 "$root/srv/korrindemo/korrindemo.gpg" "$root/etc/apt/keyrings/korrindemo.gpg"
install -m 0644 "$root/srv/korrindemo/korrindemo-bookworm.sources" "$root/etc/apt/sources.list.d/korrindemo.sources"
apt_in_root update || failed "apt-get update with the repository"
run_step apt_in_root install korrindemo || failed "apt install korrindemo"
first=$(installed)
echo "-- installed: korrindemo $first"
[[ $first == *+deb12 ]] || failed "the Debian 12 build's install (korrindemo '$first')"
launcher_runs player || failed "the launcher's start on Debian 12"

# The package's autopkgtest against what is installed, its tests from the
# checkout's HEAD (as the release check takes it); the testbed is the root
# itself.
mkdir "$scratch/source"
git -C "$checkout" archive HEAD | tar -x -C "$scratch/source"
autopkgtest_in_root() {  # release name
  echo "-- autopkgtest, its output in $scratch/autopkgtest-$1.log"
  if ! run_step autopkgtest --no-built-binaries --output-dir "$scratch/autopkgtest-$1" "$scratch/source" -- chroot "$root" \
    >"$scratch/autopkgtest-$1.log" 2>&1; then
    tail -n 40 "$scratch/autopkgtest-$1.log"
    return 1
  fi
  grep -E '^(installed|ok:|all installed)' "$scratch/autopkgtest-$1.log" | sort -u
}
step "Debian 12: autopkgtest of the installed package"
autopkgtest_in_root bookworm || failed "autopkgtest on Debian 12"

# --- 2. A later version published.
step "a later version of both releases' packages published; apt upgrade"
later_version() { sed 's/+deb\([0-9]*\)$/.1+deb\1/' <<<"$1"; }
later=()
for deb in "${packages[@]}"; do
  old=$(dpkg-deb -f "$deb" Version)
  version=$(later_version "$old")
  package=$(dpkg-deb -f "$deb" Package)
  rm -rf "$scratch/repack"
  dpkg-deb -R "$deb" "$scratch/repack"
  # The dbgsym package depends on exactly its korrindemo's version.
  sed -i "s/^Version: .*/Version: $version/; /^Depends:/s/(= $old)/(= $version)/" "$scratch/repack/DEBIAN/control"
  dpkg-deb --build --root-owner-group "$scratch/repack" "$scratch/${package}_${version}_$arch.deb" >/dev/null
  later+=("$scratch/${package}_${version}_$arch.deb")
done
rm -rf "$scratch/repack"
bash "$here/make-repo.sh" "$repo" check@example.invalid "$url" "${later[@]}" || failed "make-repo.sh with the later version"
chmod -R a+rX "$repo"
apt_in_root update || failed "apt-get update after the later version"
run_step apt_in_root upgrade || failed "apt upgrade"
second=$(installed)
echo "-- installed: korrindemo $second"
[ "$second" = "$(later_version "$first")" ] || failed "apt upgrade to $(later_version "$first") (korrindemo '$second')"

# --- 3. The release upgrade.
step "the sources switched to trixie, the repository's included; apt full-upgrade"
sed -i 's/\bbookworm\b/trixie/g' "$root/etc/apt/sources.list" "$root/etc/apt/sources.list.d/korrindemo.sources"
cat "$root/etc/apt/sources.list.d/korrindemo.sources"
apt_in_root update || failed "apt-get update on trixie"
run_step apt_in_root full-upgrade || failed "apt full-upgrade"
third=$(installed)
echo "-- installed: korrindemo $third on $(. "$root/etc/os-release" && echo "$PRETTY_NAME")"
[ "$third" = "$(sed 's/+deb12$/+deb13/' <<<"$second")" ] || failed "the release upgrade to the Debian 13 build (korrindemo '$third')"
launcher_runs player || failed "the launcher's start on Debian 13"
step "Debian 13: autopkgtest of the installed package"
autopkgtest_in_root trixie || failed "autopkgtest on Debian 13"

# --- 4. Remove, then purge.
step "apt remove korrindemo, then apt purge korrindemo"
in_root dpkg -L korrindemo | sort >"$scratch/package.files"
apt_in_root remove korrindemo || failed "apt remove"
mapfile -t left < <(paths_left "$scratch/package.files")
[ ${#left[@]} = 0 ] || { printf '  %s\n' "${left[@]}"; failed "apt remove (${#left[@]} paths left)"; }
echo "-- after remove: $(in_root dpkg-query -W -f='${db:Status-Abbrev}' korrindemo 2>&1 || true), none of the $(wc -l <"$scratch/package.files") paths dpkg -L listed is left"
apt_in_root purge korrindemo || failed "apt purge"
if in_root dpkg-query -W korrindemo >/dev/null 2>&1; then failed "apt purge (dpkg still knows korrindemo)"; fi
dpkg_left=$(cd "$root/var/lib/dpkg/info" && ls | grep '^korrindemo[.:]' || true)
[ -z "$dpkg_left" ] || failed "apt purge (dpkg keeps $dpkg_left)"
echo "-- after purge: dpkg knows no korrindemo and keeps none of its files"

# --- 5. A repository whose signature does not verify.
step "a copy of the repository with its InRelease changed after signing"
cp -a "$repo" "$scratch/repo-changed"
sed -i 's/^Label: korrindemo$/Label: korrindemo-changed/' "$scratch/repo-changed/dists/trixie/InRelease"
bind "$scratch/repo-changed" /srv/korrindemo-changed --bind
sed 's|^URIs: .*|URIs: file:/srv/korrindemo-changed|' "$root/etc/apt/sources.list.d/korrindemo.sources" \
  >"$root/etc/apt/sources.list.d/korrindemo-changed.sources"
status=0
in_root apt-get -q update >"$scratch/changed.log" 2>&1 || status=$?
grep -E 'korrindemo-changed' "$scratch/changed.log" | grep -v '^Get:' || true
rm "$root/etc/apt/sources.list.d/korrindemo-changed.sources"
# Debian 12's apt (gpgv) says BADSIG, Debian 13's (sqv) that the message was
# manipulated; both then call the repository not signed.
[ "$status" != 0 ] && grep -q "^E: The repository 'file:/srv/korrindemo-changed trixie InRelease' is not signed" "$scratch/changed.log" ||
  failed "the refusal of the changed repository (apt-get update ended with status $status)"
echo "-- apt refused it: apt-get update ended with status $status"

echo
echo "repo-check.sh: install, upgrade, release upgrade to $third, autopkgtest on both releases, remove, purge and the refusal of a bad signature passed in $(took)"
