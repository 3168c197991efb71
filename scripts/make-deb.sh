#!/usr/bin/env bash
# Usage: scripts/make-deb.sh [BUILD_FOLDER [OUTPUT_FOLDER]]
#
# Makes the Debian package korrindemo_<version>_<arch>.deb from a build:
# brings the build's package folder and install files up to date, installs
# them into a staging root with `cmake --install`, strips the programs
# as Debian's own packages are stripped, computes the run-time libraries with
# dpkg-shlibdeps and adds what the programs load at run time, writes the
# control file and the checksums, and builds the package with dpkg-deb. The
# version is the CMake project's; the changelog and the AppStream release
# must name the same one.
#   scripts/make-deb.sh                          configures and builds build/ as
#                                                scripts/build.sh does; the
#                                                package goes into build/
#   scripts/make-deb.sh <build folder> [<output folder>]
#                                                an existing build (default
#                                                output: that folder)
# The staging root is <output folder>/deb. Prints the package's path on its
# last line.
set -euo pipefail
source "$(dirname "$0")/usage.inc"
for argument in "$@"; do check_option "$argument"; done
[ $# -le 2 ] || usage_error "a build folder and an output folder at most"
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  bash scripts/build.sh package >/dev/null
  build=$PWD/build
else
  build=$(realpath "$1")
  cmake --build "$build" -j4 --target korrin_package korrin_install_files >/dev/null
fi
out=$(realpath -m "${2:-$build}")

# Loaded at run time, so no linker records them: the launcher's windows draw
# their text in Liberation Sans (through fontconfig), and OpenAL Soft reads
# its HRTF tables for the headphones setting.
RUNTIME_DEPENDS="fonts-liberation2, libopenal-data"

staged=$build/packaging
version=$(sed -n 's/^Version: //p' "$staged/control")
changelog_version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' packaging/metainfo.xml.in | head -n 1)
if [ "$changelog_version" != "$version" ] || [ "$release" != "$version" ]; then
  echo "make-deb.sh: the project is version $version, but packaging/changelog's last entry is $changelog_version" \
       "and packaging/metainfo.xml.in's last release is $release: add an entry for $version to both" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)

# The staging root has the place dpkg-shlibdeps expects a package's files in.
work=$out/deb
root=$work/src/debian/korrindemo
rm -rf "$work"
mkdir -p "$root"
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

# An override of a tag the release's lintian does not know is an error to it
# (Debian 13's lintian validates the AppStream metadata, Debian 12's does not):
# keep the overrides of the tags this lintian knows, each with its comment.
if command -v lintian-explain-tags >/dev/null; then
  overrides=$root/usr/share/lintian/overrides/korrindemo
  known=$(lintian-explain-tags $(sed -n 's/^korrindemo: \([^ ]*\).*/\1/p' "$overrides") 2>/dev/null |
    sed -n 's/^[A-Z]: \([^ ]*\)$/\1/p') || true
  awk -v known=" $(echo $known) " '/^#/ {comment = comment $0 "\n"; next}
    {if (index(known, " " $2 " ")) printf "%s%s\n", comment, $0; comment = ""}' "$overrides" >"$overrides.known"
  mv "$overrides.known" "$overrides"
fi

# dh_strip's treatment of programs: no symbols, no .comment or .note sections.
programs=()
while IFS= read -r -d '' f; do
  if [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' ')" = 7f454c46 ]; then
    strip --remove-section=.comment --remove-section=.note "$f"
    programs+=("$f")
  fi
done < <(find "$root" -type f -print0)
[ ${#programs[@]} -gt 0 ] || { echo "make-deb.sh: no programs under $root" >&2; exit 1; }

# Every file as Debian expects it, whatever the umask: folders and programs
# 0755, the rest 0644.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "${programs[@]}"

# dpkg-shlibdeps reads the package's name from debian/control and finds the
# package's root by its DEBIAN folder.
mkdir -p "$root/DEBIAN"
printf 'Source: korrindemo\n\nPackage: korrindemo\nArchitecture: any\n' >"$work/src/debian/control"
shlibs=$(cd "$work/src" && dpkg-shlibdeps -O "${programs[@]#"$work/src/"}" 2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p') ||
  { cat "$work/shlibdeps.log" >&2; exit 1; }
[ -n "$shlibs" ] || { echo "make-deb.sh: dpkg-shlibdeps found no libraries" >&2; cat "$work/shlibdeps.log" >&2; exit 1; }

(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
{
  sed -n '/^Description:/q;p' "$staged/control"
  echo "Architecture: $arch"
  echo "Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)"
  echo "Depends: $shlibs, $RUNTIME_DEPENDS"
  sed -n '/^Description:/,$p' "$staged/control"
} >"$root/DEBIAN/control"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p "$out"
deb="$out/korrindemo_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
