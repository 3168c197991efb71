#!/usr/bin/env bash
# Usage: scripts/repro-check.sh [COMMIT [SCRATCH_FOLDER]]
#
# Is the Debian package reproducible? Clones this repository twice at one
# commit (HEAD by default), into two folders whose paths differ in name and
# length, makes the packages in each with scripts/make-deb.sh (one after the
# other, the second with another umask and time zone), and compares, byte for
# byte, what each build made: korrindemo's and korrindemo-dbgsym's .deb, and
# the source package (.dsc and tarball). The .buildinfo and .changes files
# are left out: they name the build's date and folder by design. Where two
# files differ it says how: the package's listing (dpkg-deb -c), the
# control files, and the files of the two unpacked trees (dpkg-deb -x) that
# differ, with the first differing bytes of each. Ends with status 0 when
# every file is the same, 1 when one differs. DEB_BUILD_OPTIONS is passed on
# (nocheck when not set: the unit tests change nothing in the packages). It
# takes two package builds' time.
#   scripts/repro-check.sh [<commit> [<scratch folder>]]
# The scratch folder (a new one under /var/tmp by default) is removed at the
# end unless KORRIN_KEEP_CLONES=1.
set -euo pipefail
source "$(dirname "$0")/usage.inc"
for argument in "$@"; do check_option "$argument"; done
[ $# -le 2 ] || usage_error "a commit and a scratch folder at most"
cd "$(dirname "$0")/.."
tree=$PWD
commit=$(git -C "$tree" rev-parse --verify "${1:-HEAD}^{commit}")
scratch=$(realpath -m "${2:-$(mktemp -d /var/tmp/korrin-repro.XXXXXX)}")
mkdir -p "$scratch"
cleanup() {
  if [ "${KORRIN_KEEP_CLONES:-}" = 1 ]; then echo "== the clones stay in $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS-nocheck}

# build NAME FOLDER UMASK TZ: a clone of the commit in FOLDER, its packages
# in $scratch/NAME.
build() {
  local name=$1 folder=$2 mask=$3 zone=$4 start=$SECONDS
  git clone -q --no-checkout "$tree" "$folder"
  git -C "$folder" -c advice.detachedHead=false checkout -q "$commit"
  (umask "$mask" && TZ=$zone bash "$folder/scripts/make-deb.sh" "$folder/build" "$scratch/$name" >/dev/null)
  echo "-- $name: built in $folder (umask $mask, TZ=$zone) in $((SECONDS - start)) s"
}

echo "== commit $commit"
build first "$scratch/a/korrindemo" 0022 UTC
build second "$scratch/second-clone/at/another/depth/korrindemo-tree" 0002 Pacific/Kiritimati

# How two .deb files differ.
explain_deb() {
  local a=$1 b=$2 x="$scratch/explain"
  rm -rf "$x"
  mkdir -p "$x"
  diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") | head -n 20 | sed 's/^/     listing: /' || true
  diff -r <(dpkg-deb -I "$a") <(dpkg-deb -I "$b") | head -n 20 | sed 's/^/     control: /' || true
  dpkg-deb -x "$a" "$x/a"
  dpkg-deb -x "$b" "$x/b"
  diff -rq --no-dereference "$x/a" "$x/b" | sed "s|$x/||g; s/^/     /" | head -n 20 || true
  (cd "$x/a" && find . -type f) | while IFS= read -r f; do
    if [ -f "$x/b/$f" ] && ! cmp -s "$x/a/$f" "$x/b/$f"; then
      echo "     $f: $(cmp -l "$x/a/$f" "$x/b/$f" | wc -l) bytes differ; the first: $(cmp -l "$x/a/$f" "$x/b/$f" | head -n 3 | tr -s ' \n' ' ')"
    fi
  done
}

differ=0
compared=0
for a in "$scratch"/first/*; do
  file=$(basename "$a")
  case $file in *.buildinfo | *.changes) continue ;; esac
  b="$scratch/second/$file"
  compared=$((compared + 1))
  if [ ! -f "$b" ]; then
    echo "DIFFERS: $file: the second build made none"
    differ=1
  elif cmp -s "$a" "$b"; then
    echo "same: $file ($(stat -c %s "$a") bytes, sha256 $(sha256sum "$a" | cut -c1-16)...)"
  else
    echo "DIFFERS: $file"
    case $file in *.deb) explain_deb "$a" "$b" ;; esac
    differ=1
  fi
done
[ "$compared" -gt 0 ] || { echo "repro-check.sh: the first build made nothing" >&2; exit 1; }
if [ "$differ" = 0 ]; then
  echo "== reproducible: the $compared files of both builds are the same, byte for byte"
else
  echo "== not reproducible"
fi
exit "$differ"
