#!/usr/bin/env bash
# scripts/make-repo.sh as a maintainer uses it and as apt reads its work:
# with a throw-away signing key made here (no key is kept in the tree) and
# small stand-in packages of korrindemo for each release, it makes the
# repository; apt, given the repository's own sources file and public key in
# a scratch apt tree of its own, takes each suite's index and offers the
# build of that suite's release. A newer version published replaces the
# older in its suite and in the pool and becomes apt's candidate. A Release
# file changed after signing, or a repository signed by another key, is
# refused by apt. A package whose version names no known release, a key the
# keyring does not hold and missing arguments are refused by the script.
#
#   tests/scripts/make_repo_test.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?the source folder}
make_repo="$source_dir/scripts/make-repo.sh"
work=$(mktemp -d)
trap 'gpgconf --homedir "$work/gnupg" --kill gpg-agent 2>/dev/null || true; rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
for tool in reprepro gpg gpgv apt-get; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh)" >&2; exit 1; }
done

# The throw-away keys: the maintainer's, and a stranger's.
export GNUPGHOME="$work/gnupg"
mkdir -m 0700 "$GNUPGHOME"
for who in maintainer stranger; do
  gpg --batch --quiet --passphrase '' --quick-gen-key "korrindemo $who <$who@example.invalid>" ed25519 sign never 2>/dev/null
done
arch=$(dpkg --print-architecture)

# A stand-in korrindemo package of a version.
package() {  # version
  local tree="$work/tree-$1" deb="$work/korrindemo_$1_$arch.deb"
  mkdir -p "$tree/DEBIAN" "$tree/usr/share/doc/korrindemo"
  echo "$1" >"$tree/usr/share/doc/korrindemo/version"
  printf 'Package: korrindemo\nVersion: %s\nArchitecture: %s\nSection: games\nPriority: optional\nMaintainer: Test <test@example.invalid>\nDescription: stand-in\n' \
    "$1" "$arch" >"$tree/DEBIAN/control"
  dpkg-deb --build --root-owner-group "$tree" "$deb" >/dev/null
  echo "$deb"
}

repo="$work/repo"
url="file:$repo"
# apt in a scratch tree of its own, reading one of the repository's sources
# files with Signed-By pointed at a key file of the test's choosing.
apt_tree="$work/apt"
apt_run() {  # apt-get or apt-cache, its arguments
  "$1" -q -o Dir="$apt_tree" -o Dir::State::status="$apt_tree/status" \
    -o Dir::Etc::trusted=/dev/null -o Dir::Etc::trustedparts="$apt_tree/none" \
    -o APT::Sandbox::User="$(id -un)" -o Debug::NoLocking=1 -o APT::Architecture="$arch" "${@:2}"
}
apt_update() {  # suite, key file; the output in $work/apt.out
  rm -rf "$apt_tree"
  mkdir -p "$apt_tree/etc/apt/sources.list.d" "$apt_tree/var/lib/apt/lists/partial" \
    "$apt_tree/var/cache/apt/archives/partial" "$apt_tree/none"
  : >"$apt_tree/status"
  sed "s|^Signed-By: .*|Signed-By: $2|; s|^URIs: .*|URIs: file:$repo|" "$repo/korrindemo-$1.sources" >"$apt_tree/etc/apt/sources.list.d/korrindemo.sources"
  apt_run apt-get update >"$work/apt.out" 2>&1
}
candidate() { apt_run apt-cache policy korrindemo 2>/dev/null | sed -n 's/^ *Candidate: //p'; }

# --- Both releases' packages into one repository.
deb12=$(package 1.0.0+deb12)
deb13=$(package 1.0.0+deb13)
if ! bash "$make_repo" "$repo" maintainer@example.invalid "$url" "$deb12" "$deb13" >"$work/make.out" 2>&1; then
  cat "$work/make.out" >&2
  echo "FAIL: make-repo.sh failed" >&2
  exit 1
fi
for f in korrindemo.gpg korrindemo-bookworm.sources korrindemo-trixie.sources; do
  [ -s "$repo/$f" ] || fail "no $f beside the repository"
done
gpg --batch --with-colons --show-keys "$repo/korrindemo.gpg" 2>/dev/null | grep -q '^uid:.*maintainer@example.invalid' ||
  fail "korrindemo.gpg is not the maintainer's public key"
gpg --batch --with-colons --show-keys "$repo/korrindemo.gpg" 2>/dev/null | grep -q '^sec' &&
  fail "korrindemo.gpg holds a secret key"
for suite in bookworm trixie; do
  grep -qx "URIs: $url" "$repo/korrindemo-$suite.sources" || fail "korrindemo-$suite.sources does not name $url"
  grep -qx "Suites: $suite" "$repo/korrindemo-$suite.sources" || fail "korrindemo-$suite.sources does not name $suite"
  grep -qx "Signed-By: /etc/apt/keyrings/korrindemo.gpg" "$repo/korrindemo-$suite.sources" ||
    fail "korrindemo-$suite.sources has no Signed-By with the key's place"
  gpgv --keyring "$repo/korrindemo.gpg" "$repo/dists/$suite/InRelease" 2>/dev/null ||
    fail "dists/$suite/InRelease is not signed by the maintainer's key"
done

# --- apt takes each suite and offers its release's build.
for case in "bookworm 1.0.0+deb12" "trixie 1.0.0+deb13"; do
  read -r suite version <<<"$case"
  if apt_update "$suite" "$repo/korrindemo.gpg"; then
    [ "$(candidate)" = "$version" ] || fail "$suite: apt's candidate is '$(candidate)', not $version"
  else
    cat "$work/apt.out" >&2
    fail "$suite: apt-get update failed on the signed repository"
  fi
done

# --- A newer version for Debian 12 published: it replaces the older one.
deb12_new=$(package 1.0.1+deb12)
bash "$make_repo" "$repo" maintainer@example.invalid "$url" "$deb12_new" >"$work/make.out" 2>&1 ||
  { cat "$work/make.out" >&2; fail "make-repo.sh failed on the newer version"; }
pool=$(cd "$repo/pool" && find . -name '*.deb' -printf '%f\n' | sort | tr '\n' ' ')
[ "$pool" = "korrindemo_1.0.0+deb13_$arch.deb korrindemo_1.0.1+deb12_$arch.deb " ] || fail "the pool holds $pool"
apt_update bookworm "$repo/korrindemo.gpg" || { cat "$work/apt.out" >&2; fail "apt-get update failed after the newer version"; }
[ "$(candidate)" = 1.0.1+deb12 ] || fail "after the newer version, apt's candidate is '$(candidate)'"
apt_update trixie "$repo/korrindemo.gpg" && [ "$(candidate)" = 1.0.0+deb13 ] ||
  fail "the newer Debian 12 version changed trixie's candidate to '$(candidate)'"

# --- Signatures that do not verify: apt refuses the repository.
gpg --batch --export stranger@example.invalid >"$work/stranger.gpg"
# Debian 12's apt (gpgv) and Debian 13's (sqv) word the reason differently;
# both end with the repository called not signed.
refused() { grep -q "^E: The repository 'file:$repo bookworm InRelease' is not signed" "$work/apt.out"; }
if apt_update bookworm "$work/stranger.gpg" || ! refused; then
  cat "$work/apt.out" >&2
  fail "apt took a repository signed by a key other than Signed-By's"
fi
cp -a "$repo" "$work/repo-changed"
sed -i 's/^Label: korrindemo$/Label: korrindemo-changed/' "$work/repo-changed/dists/bookworm/InRelease"
saved=$repo
repo="$work/repo-changed"
if apt_update bookworm "$repo/korrindemo.gpg" || ! refused; then
  cat "$work/apt.out" >&2
  fail "apt took an InRelease changed after signing"
fi
repo=$saved

# --- What the script refuses, and its status.
cases=(
  "1 no-suffix 1.0.0"
  "1 unknown-release 1.0.0+deb11"
  "1 unknown-key"
  "1 not-a-url"
  "2 no-packages"
)
for case in "${cases[@]}"; do
  read -r expected name version <<<"$case"
  key=maintainer@example.invalid target=$url
  packages=()
  case $name in
    no-suffix | unknown-release) packages=("$(package "$version")") ;;
    unknown-key)
      key=nobody@example.invalid
      packages=("$deb13")
      ;;
    not-a-url)
      target="$work/repo"
      packages=("$deb13")
      ;;
  esac
  status=0
  bash "$make_repo" "$work/refused-$name" "$key" "$target" "${packages[@]}" >"$work/refused.out" 2>&1 || status=$?
  [ "$status" = "$expected" ] || { cat "$work/refused.out" >&2; fail "$name: status $status, not $expected"; }
  grep -q '^make-repo.sh: ' "$work/refused.out" || fail "$name: no message"
  [ ! -d "$work/refused-$name/dists" ] || fail "$name: a repository was made all the same"
done

[ "$failed" = 0 ] && echo "make_repo_test: both suites signed and read by apt, the newer version published, bad signatures refused, ${#cases[@]} wrong uses refused"
exit "$failed"
