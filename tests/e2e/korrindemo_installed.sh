#!/usr/bin/env bash
# The Debian package as an ordinary user meets it once installed: the test
# makes the packages from this tree as the README does (scripts/make-deb.sh:
# dpkg-buildpackage, here without the unit tests, which the test command runs
# on their own), in a scratch folder of its own. Both programs must carry
# Debian's hardening (a position-independent executable, the stack
# protector, fortified functions, read-only relocations, immediate binding),
# and korrindemo-dbgsym their debug files under their build ids, from which
# gdb knows their functions and lines. The test unpacks korrindemo with
# dpkg-deb -x into a scratch root and takes every write permission away from
# that tree. As a user who is not root (nobody, when the test runs as root)
# with a home of its own and a fresh environment, it runs the desktop entry's
# Exec line as a menu would, with the root's games folder on PATH: Demo1's
# grid shows its first picture and, switched to clips, plays one through the
# clip plugin beside the launcher; Demo2's chart opens and closes; Demo4 and
# Demo5 open and close; Demo3's hardware "1" starts a looping sound (the
# coordinate labels appear); Demo3's benchmark button starts KEST_W95 from
# the installed demo3 folder as that user, and Esc ends it; "&Main" and
# "&Exit" end the launcher with status 0.
# The KEST_W95 command, started without a display from the read-only
# folder, must keep its "init_instance failed" line in the user's state
# folder ($XDG_STATE_HOME/korrindemo, else ~/.local/state/korrindemo). No
# file, folder, link or permission under the scratch root may change.
# `korrindemo --version` names the changelog's version; the packages carry
# it with the release they were built on (+deb12). Last, lintian (no
# error, no warning, no hardening tag), desktop-file-validate and
# appstreamcli validate pass on the packages and their files, and the icon
# named by the desktop entry is there at every size of the theme.
# Runs under its own X server (scripts/with-xvfb.sh); exits 0 on success.
set -euo pipefail

test_name=korrindemo_installed
source "$(dirname "$0")/korrindemo_common.inc"
source_dir=${KORRIN_SOURCE_DIR:?}

for tool in dpkg-buildpackage dh lintian desktop-file-validate appstreamcli setpriv ffmpeg readelf gdb; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh)"
done

# --- The packages; korrindemo unpacked where nobody but root may write.
deb=$(DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck" \
  bash "$source_dir/scripts/make-deb.sh" "$work/deb-build" "$work/deb-out" 2>"$work/make-deb.err" | tail -n 1) ||
  { cat "$work/make-deb.err" >&2; fail "make-deb.sh failed"; }
cat "$work/make-deb.err"
[ -s "$deb" ] || fail "make-deb.sh made no package"
# The build's minutes are not silent: make-deb.sh names its steps as they start.
grep -q '^make-deb.sh: .*dh_auto_build' "$work/make-deb.err" || fail "make-deb.sh did not say when it built the programs"
echo "the package: $(basename "$deb")"
dbgsym=$(dirname "$deb")/$(basename "$deb" | sed 's/^korrindemo_/korrindemo-dbgsym_/')
[ -s "$dbgsym" ] || fail "make-deb.sh made no $(basename "$dbgsym")"
# Both packages carry the release they were built on after the changelog's
# version (1.0.0+deb12), so that one repository holds each release's build
# and a release upgrade takes the newer release's; the source package keeps
# the changelog's.
upstream=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
release_number=$(. /etc/os-release && echo "${VERSION_ID:-}")
expected=$upstream${release_number:++deb$release_number}
for file in "$deb" "$dbgsym"; do
  [ "$(dpkg-deb -f "$file" Version)" = "$expected" ] ||
    fail "$(basename "$file") is version $(dpkg-deb -f "$file" Version), not $expected"
done
[ "$(dpkg-deb -f "$dbgsym" Depends)" = "korrindemo (= $expected)" ] ||
  fail "korrindemo-dbgsym depends on $(dpkg-deb -f "$dbgsym" Depends)"
ls "$(dirname "$deb")/korrindemo_$upstream.dsc" >/dev/null || fail "no source package korrindemo_$upstream.dsc"
# FFmpeg's libraries are linked by the clip plugin alone: the dependencies
# computed from the package's files still name them.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libavcodec libavformat libavutil libswscale; do
  [[ $depends == *"$library"* ]] || fail "the package does not depend on $library: $depends"
done
chmod 0755 "$work"
root="$work/root"
dpkg-deb -x "$deb" "$root"
folder=$(realpath "$root/usr/lib/games/korrindemo")
programs=("$folder/korrindemo" "$folder/demo3/KEST_W95")
[ -x "${programs[0]}" ] && [ -x "${programs[1]}" ] || fail "the programs are not in $folder"

# --- Debian's hardening, read from the programs as hardening-check reads it.
for program in "${programs[@]}"; do
  missing=()
  header=$(readelf -hW "$program")
  dynamic=$(readelf -dW "$program")
  symbols=$(readelf --dyn-syms -W "$program")
  segments=$(readelf -lW "$program")
  { grep -q 'Type: *DYN' <<<"$header" && grep -q '(FLAGS_1).*PIE' <<<"$dynamic"; } ||
    missing+=("position-independent executable")
  grep -q ' __stack_chk_fail\b' <<<"$symbols" || missing+=("stack protector")
  grep -qE ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" || missing+=("fortified functions")
  grep -q 'GNU_RELRO' <<<"$segments" || missing+=("read-only relocations")
  grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*\bNOW\b' <<<"$dynamic" || missing+=("immediate binding")
  [ ${#missing[@]} -eq 0 ] || fail "$(basename "$program") is built without: $(IFS=,; echo "${missing[*]}")"
done
echo "both programs: PIE, stack protector, fortified functions, read-only relocations, immediate binding"

# --- The debug symbols: a debug file for each program under its build id,
# with the same build id, from which gdb finds the program's main and its
# source line.
debug_root="$work/debug-root"
dpkg-deb -x "$dbgsym" "$debug_root"
for program in "${programs[@]}"; do
  name=$(basename "$program")
  id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
  [ -n "$id" ] || fail "$name has no build id"
  debug_file="$debug_root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  [ -f "$debug_file" ] || fail "korrindemo-dbgsym has no debug file for $name (build id $id)"
  [ "$(readelf -n "$debug_file" 2>/dev/null | sed -n 's/^ *Build ID: //p')" = "$id" ] || fail "the debug file of $name has another build id"
  gdb -batch -nx -iex "set debug-file-directory $debug_root/usr/lib/debug" -ex "info line main" "$program" >"$work/gdb.out" 2>&1
  grep -qE '^Line [0-9]+ of "[^"]*(launcher|perftest)/main\.cpp" starts at address .*<main\(int, char\*\*\)' "$work/gdb.out" ||
    fail "gdb does not find $name's main with its line: $(cat "$work/gdb.out")"
done
echo "korrindemo-dbgsym: the debug files of both programs, by build id; gdb: $(head -n 1 "$work/gdb.out")"

# Every path under the root with its kind, mode, owner, size, link target
# and content checksum.
tree_list() {
  (cd "$root" && find . -printf '%y %m %U:%G %s %p %l\n' | sort)
  (cd "$root" && find . -type f -print0 | sort -z | xargs -0 md5sum)
}
chmod -R a-w "$root"
tree_list >"$work/tree.before"
find "$root" ! -type l -perm /0222 | grep -q . && fail "a path under the root is still writable"

# --- The ordinary user: nobody when the test runs as root, else the user
# running it. Its home holds nothing yet.
home="$work/home"
mkdir -p "$home"
as_user=()
if [ "$(id -u)" = 0 ]; then
  chown 65534:65534 "$home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
user_env=(env -i HOME="$home" PATH="$root/usr/games:/usr/bin:/bin" LC_ALL=C.UTF-8)

# --- The menu's command: the desktop entry's Exec line, field codes dropped.
desktop=$(ls "$root"/usr/share/applications/*.desktop)
read -ra exec_line < <(sed -n 's/^Exec=//p' "$desktop")
command_line=()
for word in "${exec_line[@]}"; do
  [[ "$word" =~ ^%[a-zA-Z]$ ]] || command_line+=("$word")
done
[ "${command_line[0]}" = korrindemo ] || fail "the desktop entry runs '${exec_line[*]}'"

cd "$home"
"${as_user[@]}" "${user_env[@]}" DISPLAY="$DISPLAY" ALSOFT_DRIVERS=null "${command_line[@]}" >"$work/log" 2>&1 &
pid=$!
enter Main "" 566 427
sleep 0.5
[ -z "$(box_window)" ] || fail "a message box appeared over Main: no sound device?"
[ "$(readlink "/proc/$pid/exe")" = "$folder/korrindemo" ] || fail "the launcher runs $(readlink "/proc/$pid/exe")"
[ "$(stat -c %u "/proc/$pid")" = "$(stat -c %u "$home")" ] || fail "the launcher does not run as the home's owner"

# --- Demo1: the first picture, then a playing clip.
click 283 81
enter Demo1 Main 566 427
shoot_until "$work/demo1.png" 566 427 area_shows "$folder/Demo1/vireo0.bmp" || fail "the grid does not show vireo0.bmp"
click 280 388
shoot_until "$work/clips.png" 566 427 area_empty || fail "the display area is not empty after the switch to clips"
clip_frames "$folder/Demo1/oskaro3.avi" "$work/oskaro3.frames"
click 192 170
expect_clip_playing "$work/oskaro3.frames" oskaro3.avi
grep -qF " $folder/clip_decoder.so" "/proc/$pid/maps" || fail "the clip plays, but not through $folder/clip_decoder.so"
cp "$work/clip-second.png" "$artifacts/korrindemo_installed-clip.png"
click 36 388
enter Main Demo1 566 427

# --- Demo2's third chart, closed by a click; Demo4 and Demo5 open (their
# outside programs are not in the package) and give way to Main again.
click 283 145
enter Demo2 Main 564 425
click 282 300
enter Form9 "" 564 425
click 60 60
await_gone window_of Form9 || fail "the chart did not close on a click"
read -r ox oy _ _ < <(geometry "$(await window_of Demo2)")
click 36 388
enter Main Demo2 566 427
for demo in 4:273 5:337; do
  click 283 "${demo#*:}"
  enter "Demo${demo%:*}" Main 566 427
  # Demo4's picture button (Enter) and Demo5's first game: nothing to start.
  if [ "${demo%:*}" = 4 ]; then xdotool key Return; else click 144 216; fi
  sleep 0.5
  [ -z "$(box_window)" ] || fail "a message box appeared in Demo${demo%:*}"
  click 36 388
  enter Main "Demo${demo%:*}" 566 427
done
# "Install DirectX 5.2a": neither the applet nor the installer is in the
# package.
xdotool key alt+i
sleep 0.5
[ -z "$(box_window)" ] || fail "a message box appeared on Install DirectX"

# --- Demo3: a looping sound in a hardware buffer, then the benchmark.
click 283 209
enter Demo3 Main 566 427
# The hardware "4" button's caption; the four coordinate labels under the
# hardware row, shown while a set of sounds plays.
demo3_drawn() { dark_in "$1" 384 80 44 33; }
coordinates_shown() { dark_in "$1" 130 124 303 17; }
shoot_until "$work/demo3.png" 566 427 demo3_drawn || fail "Demo3 was not drawn"
! coordinates_shown "$work/demo3.png" || fail "coordinate labels before any sound plays"
click 158 96
shoot_until "$work/playing.png" 566 427 coordinates_shown || fail "no coordinate labels after the hardware 1"
[ -z "$(box_window)" ] || fail "a message box appeared on the hardware 1 button"
cp "$work/playing.png" "$artifacts/korrindemo_installed-demo3.png"

click 184 388
xdotool mousemove 0 0
kest_window=$(await xdotool search --onlyvisible --name '^KEST_W95$') || fail "KEST_W95's window did not appear"
kest_pid=$(xdotool getwindowpid "$kest_window") || fail "KEST_W95's window has no process id"
[ "$(readlink "/proc/$kest_pid/exe")" = "$folder/demo3/KEST_W95" ] || fail "the benchmark runs $(readlink "/proc/$kest_pid/exe")"
[ "$(readlink "/proc/$kest_pid/cwd")" = "$folder/demo3" ] || fail "the benchmark runs in $(readlink "/proc/$kest_pid/cwd")"
[ "$(stat -c %u "/proc/$kest_pid")" = "$(stat -c %u "$home")" ] || fail "the benchmark does not run as the user"
sleep 1
import -window root "$artifacts/korrindemo_installed-benchmark.png"
focus "$kest_window"
xdotool key Escape
gone() { [ -e "/proc/$kest_pid" ] || echo gone; }
await gone >/dev/null || fail "KEST_W95 still runs after Esc"

focus "$(window_of Demo3)"
click 36 388
enter Main Demo3 566 427
click 524 388
await_end
grep -qi "error" "$work/log" && fail "the launcher reported an error"

# --- The benchmark's log: with no display, KEST_W95 logs "init_instance
# failed"; started from the read-only installed folder, the line goes to the
# user's state folder, by default and where XDG_STATE_HOME says.
run_kest_without_display() {  # extra environment settings...
  local status=0
  (cd "$folder/demo3" && "${as_user[@]}" "${user_env[@]}" "$@" KEST_W95) >"$work/kest.out" 2>"$work/kest.err" || status=$?
  [ "$status" = 1 ] || fail "KEST_W95 without a display ended with $status: $(cat "$work/kest.out" "$work/kest.err")"
  grep -q "DISPLAY is not set" "$work/kest.err" || fail "KEST_W95 did not say why: $(cat "$work/kest.err")"
}
run_kest_without_display
grep -qx "init_instance failed" "$home/.local/state/korrindemo/debug.err" ||
  fail "no 'init_instance failed' in ~/.local/state/korrindemo/debug.err: $(ls -la "$home/.local/state/korrindemo" 2>&1)"
run_kest_without_display XDG_STATE_HOME="$home/state"
grep -qx "init_instance failed" "$home/state/korrindemo/debug.err" ||
  fail "no 'init_instance failed' in \$XDG_STATE_HOME/korrindemo/debug.err"
echo "the files in the user's home: $(cd "$home" && find . -type f | sort | tr '\n' ' ')"

# --- The launcher's version is the project's, the changelog's.
version=$("${as_user[@]}" "${user_env[@]}" korrindemo --version) || fail "korrindemo --version failed"
[ "$version" = "korrindemo $upstream" ] || fail "korrindemo --version says '$version'"

# --- Nothing under the root changed.
tree_list >"$work/tree.after"
if ! diff -u "$work/tree.before" "$work/tree.after" >"$work/tree.diff"; then
  head -n 40 "$work/tree.diff" >&2
  fail "the installed tree changed"
fi
echo "the installed tree: $(grep -c '' "$work/tree.before") lines of listing and checksums, unchanged"

# --- Debian's and the desktop's checks.
# Debian 12's lintian leaves database files of its own in its temporary
# folder: the scratch folder takes them.
mkdir "$work/lintian-tmp"
TMPDIR="$work/lintian-tmp" lintian --fail-on error,warning "$deb" "$dbgsym" >"$work/lintian.out" 2>&1 ||
  { cat "$work/lintian.out" >&2; fail "lintian"; }
grep -E '^[EW]:' "$work/lintian.out" && fail "lintian reported errors or warnings"
grep -E '^.: [^ ]+: hardening-' "$work/lintian.out" && fail "lintian reported hardening tags"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
# The program has no homepage, and AppStream 1.0 warns of every desktop
# application without one, which fails its validation. That warning alone is
# let through; any other warning or error fails the test, as does a failed
# validation that names none (lintian's own run of validate-tree is
# overridden for the same reason).
appstream_valid() {  # what, appstreamcli arguments
  local what=$1 output status=0 problems
  shift
  output=$(appstreamcli "$@" 2>&1) || status=$?
  problems=$(grep -E '^ *[EW]: ' <<<"$output" | grep -vE '^ *W: .*: url-homepage-missing$' || true)
  [ -z "$problems" ] || { echo "$output"; fail "$what: $problems"; }
  if [ "$status" = 0 ]; then
    echo "$what: passed"
  elif grep -qE '^ *W: .*: url-homepage-missing$' <<<"$output"; then
    # Its verdict ("Validation failed: warnings: 1") would read as a failure.
    echo "$what: passed but for its warning url-homepage-missing, let through on purpose (the program has no homepage)"
  else
    echo "$output"
    fail "$what: status $status"
  fi
}
appstream_valid "appstreamcli validate" validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
appstream_valid "appstreamcli validate-tree" validate-tree --no-net "$root"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x$size/apps/$icon.png"
  [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x$size" ] || fail "no ${size}x$size icon $png"
done

echo "korrindemo_installed: all checks passed"
