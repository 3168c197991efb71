#!/usr/bin/env bash
# Usage: scripts/make-deb.sh [BUILD_FOLDER [OUTPUT_FOLDER]]
#
# Makes the Debian packages of this tree the Debian way: dpkg-buildpackage
# (debhelper, with the rules of debian/) builds the source package and the
# binary packages korrindemo and korrindemo-dbgsym. It builds in a copy of
# the tree's files (those git tracks or would track: no build folder) in
# <build folder>/deb/korrindemo-<version>, made afresh each time, so that
# neither the tree nor the folder above it gets the build's files. The
# .deb files, the .dsc with its tarball, the .buildinfo and the .changes go
# to the output folder. DEB_BUILD_OPTIONS is passed on (nocheck: without
# building and running the unit tests). Prints the path of korrindemo's
# .deb on its last line, and before it how many unit tests ran in the
# build and which of them did not run (a skipped one included).
#   scripts/make-deb.sh                          builds in build/deb; the
#                                                packages go into build/
#   scripts/make-deb.sh <build folder> [<output folder>]
#                                                builds in <build folder>/deb
#                                                (default output: the build
#                                                folder)
set -euo pipefail
source "$(dirname "$0")/usage.inc"
for argument in "$@"; do check_option "$argument"; done
[ $# -le 2 ] || usage_error "a build folder and an output folder at most"
cd "$(dirname "$0")/.."
tree=$PWD
build=$(realpath -m "${1:-build}")
out=$(realpath -m "${2:-$build}")

git -C "$tree" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "make-deb.sh: $tree is not a git work tree; run dpkg-buildpackage -us -uc in it instead" >&2; exit 1; }
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
arch=$(dpkg --print-architecture)
work=$build/deb
# The copy must not be one of the files it copies.
if [[ "$work/" == "$tree/"* ]] && ! git -C "$tree" check-ignore -q "$work"; then
  echo "make-deb.sh: $work would lie among the tree's files; name a build folder git ignores (build, say) or one outside the tree" >&2
  exit 1
fi

# The copy: what git tracks, as it is in the tree now (files deleted there
# are left out), and the new files git does not ignore; with the modes git
# knows (readable by all, written by the owner, executable or not), whatever
# the umask of the checkout, for folders too.
source_folder=$work/korrindemo-$version
rm -rf "$work"
mkdir -p "$source_folder"
git -C "$tree" ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do
    if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
  done |
  tar -C "$tree" --null -T - -cf - | tar -C "$source_folder" -xf -
chmod -R u+rwX,go+rX,go-w "$source_folder"

# The build takes minutes: each of debhelper's steps is named on standard
# error as it starts, with the time so far, and the compilation's progress
# every half minute (standard output keeps the path of the package alone).
echo "make-deb.sh: dpkg-buildpackage of korrindemo $version in $source_folder; its whole output goes to $work/build.log" >&2
start=$SECONDS
status=0
(cd "$source_folder" && dpkg-buildpackage -us -uc -j"$(nproc)") 2>&1 | tee "$work/build.log" |
  {
    step="" said=$SECONDS
    while IFS= read -r line; do
      if [[ $line =~ ^\ +(dh_[a-z0-9_]+) ]]; then
        step=${BASH_REMATCH[1]}
        said=$SECONDS
        echo "make-deb.sh: $((SECONDS - start)) s: $step" >&2
      elif [[ $line =~ ^\[\ *([0-9]+)%\] ]] && ((SECONDS - said >= 30)); then
        said=$SECONDS
        echo "make-deb.sh: $((SECONDS - start)) s: $step at ${BASH_REMATCH[1]} %" >&2
      fi
    done
  } || status=${PIPESTATUS[0]}
if [ "$status" != 0 ]; then
  tail -n 40 "$work/build.log" >&2
  echo "make-deb.sh: dpkg-buildpackage failed; its whole output is in $work/build.log" >&2
  exit 1
fi
echo "make-deb.sh: dpkg-buildpackage done in $((SECONDS - start)) s" >&2

changes=$work/korrindemo_${version}_$arch.changes
mkdir -p "$out"
files=("$changes")
while read -r _ _ _ _ name; do files+=("$work/$name"); done < <(sed -n '/^Files:/,/^[^ ]/{/^ /p}' "$changes")
cp "${files[@]}" "$out/"
# The binary packages carry the release they were built on after the
# changelog's version (debian/rules), so the .deb is found by its package.
deb=""
for file in "${files[@]}"; do
  case $(basename "$file") in korrindemo_*_"$arch".deb) deb="$out/$(basename "$file")" ;; esac
done
[ -n "$deb" ] && [ -s "$deb" ] || { echo "make-deb.sh: dpkg-buildpackage made no korrindemo_*_$arch.deb" >&2; exit 1; }
# What the package build's unit tests came to, from ctest's summary: how many
# ran and passed, and any that did not run, skipped ones included.
if grep -q 'tests passed.*tests failed out of' "$work/build.log"; then
  echo "make-deb.sh: the unit tests: $(grep -h 'tests passed.*tests failed out of' "$work/build.log" | tail -n 1 | sed 's/^ *//')"
  skipped=$(sed -n '/^The following tests did not run:/,/^$/{/^[[:space:]]*[0-9]/p}' "$work/build.log")
  if [ -n "$skipped" ]; then
    echo "make-deb.sh: $(grep -c '' <<<"$skipped") of them did not run:"
    sed 's/^[[:space:]]*/  /' <<<"$skipped"
  else
    echo "make-deb.sh: none was skipped"
  fi
else
  echo "make-deb.sh: no unit test ran (nocheck)"
fi
echo "$deb"
