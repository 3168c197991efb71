#!/usr/bin/env bash
# Usage: scripts/make-repo.sh REPOSITORY KEY URL PACKAGE...
#
# Makes or updates the project's apt repository in the folder REPOSITORY,
# one repository for every Debian release the packages are made for: each
# .deb goes to the suite of the release its version names (1.0.0+deb12 to
# bookworm, 1.0.0+deb13 to trixie), with its files in the pool. reprepro
# writes the index and the Release files of both suites and signs them
# (InRelease and Release.gpg) with KEY, a secret key of the maintainer's gpg
# keyring ($GNUPGHOME, else ~/.gnupg), named as gpg names it (fingerprint,
# key id or e-mail address). Beside them go what a user needs to add the
# repository: korrindemo.gpg, the public key, and a deb822 sources file for
# each suite, korrindemo-bookworm.sources and korrindemo-trixie.sources,
# which name URL (where the folder will be served from) and the key
# (Signed-By: /etc/apt/keyrings/korrindemo.gpg).
# Run again with a newer version's packages, it publishes them: each suite
# then holds the newer version and the pool no longer holds the older one.
# conf/ and db/ hold reprepro's own state; users need neither.
#   scripts/make-repo.sh public-repo maintainer@example.org https://example.org/korrindemo \
#     korrindemo_1.0.0+deb12_amd64.deb korrindemo-dbgsym_1.0.0+deb12_amd64.deb \
#     korrindemo_1.0.0+deb13_amd64.deb korrindemo-dbgsym_1.0.0+deb13_amd64.deb
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/usage.inc"
for argument in "$@"; do check_option "$argument"; done
[ $# -ge 1 ] || usage_error "the repository folder is missing"
[ $# -ge 2 ] || usage_error "the signing key is missing"
[ $# -ge 3 ] || usage_error "the repository's URL is missing"
[ $# -ge 4 ] || usage_error "no package to publish"
source "$here/release.inc"
repository=$1
key=$2
url=${3%/}
shift 3
fail() {
  echo "make-repo.sh: $*" >&2
  exit 1
}
for tool in reprepro gpg dpkg-deb; do
  command -v "$tool" >/dev/null || fail "needs $tool (scripts/deps.sh installs it)"
done
case $url in
  http://* | https://* | file:/*) ;;
  *) fail "the URL $url is not one apt reads (http://, https:// or file:/)" ;;
esac
# The key must be one that can sign, and one key only: a name that matches
# two keys would leave the choice to gpg.
fingerprint=$(gpg --batch --with-colons --list-secret-keys -- "$key" 2>/dev/null | awk -F: '$1 == "fpr" {print $10; exit}' || true)
[ -n "$fingerprint" ] || fail "no secret key $key in the gpg keyring ${GNUPGHOME:-~/.gnupg}"
[ "$(gpg --batch --with-colons --list-secret-keys -- "$key" | grep -c '^sec:')" = 1 ] ||
  fail "$key names more than one secret key; give the fingerprint"

# Each package's suite, told by its version, and the architectures they have.
suites=()
architectures=()
for deb in "$@"; do
  [ -f "$deb" ] || fail "no package $deb"
  version=$(dpkg-deb -f "$deb" Version 2>/dev/null) || fail "$deb is not a Debian package"
  number=$(sed -n 's/.*+deb\([0-9][0-9]*\)$/\1/p' <<<"$version")
  suite=""
  for entry in "${known_releases[@]}"; do
    [ "${entry%%:*}" != "$number" ] || suite=${entry#*:}
  done
  [ -n "$suite" ] || fail "$(basename "$deb") is version $version, which names none of $(known_releases_text) (+deb12, +deb13)"
  suites+=("$suite")
  architectures+=("$(dpkg-deb -f "$deb" Architecture)")
done

mkdir -p "$repository/conf"
repository=$(realpath "$repository")
# The architectures already published stay, with the new ones.
if [ -f "$repository/conf/distributions" ]; then
  read -ra known < <(sed -n 's/^Architectures: *//p' "$repository/conf/distributions" | head -n 1)
  architectures+=("${known[@]}")
fi
architectures=$(printf '%s\n' "${architectures[@]}" | grep -vx all | sort -u | tr '\n' ' ')
[ -n "${architectures// /}" ] || architectures="$(dpkg --print-architecture) "
{
  for entry in "${known_releases[@]}"; do
    cat <<DISTRIBUTION
Origin: korrindemo
Label: korrindemo
Codename: ${entry#*:}
Architectures: ${architectures% }
Components: main
Description: korrindemo for Debian ${entry%%:*} "${entry#*:}"
SignWith: $fingerprint

DISTRIBUTION
  done
} >"$repository/conf/distributions"

for i in "${!suites[@]}"; do
  deb=$(realpath "${@:$((i + 1)):1}")
  echo "make-repo.sh: $(basename "$deb") -> ${suites[$i]}"
  reprepro --silent --basedir "$repository" includedeb "${suites[$i]}" "$deb" ||
    fail "reprepro did not take $(basename "$deb") into ${suites[$i]}"
done
# Every suite gets its signed index, those no package went to as well.
reprepro --silent --basedir "$repository" export || fail "reprepro could not write or sign the index"

gpg --batch --yes --export -- "$fingerprint" >"$repository/korrindemo.gpg"
for entry in "${known_releases[@]}"; do
  cat >"$repository/korrindemo-${entry#*:}.sources" <<SOURCES
Types: deb
URIs: $url
Suites: ${entry#*:}
Components: main
Signed-By: /etc/apt/keyrings/korrindemo.gpg
SOURCES
done
for entry in "${known_releases[@]}"; do
  echo "make-repo.sh: ${entry#*:}: $(reprepro --basedir "$repository" list "${entry#*:}" | sed 's/^[^:]*: //' | tr '\n' ',' | sed 's/,$//; s/,/, /g')"
done
echo "make-repo.sh: $repository signed with $fingerprint"
