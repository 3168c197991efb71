#!/usr/bin/env bash
# Usage: scripts/deps.sh
#
# Installs the Debian packages that building, running and testing need, on
# Debian 12 "bookworm" and 13 "trixie" alike (the names below exist on both),
# each one named: nothing is left to a recommendation (installs use
# --no-install-recommends) or to what a desktop happens to have. Runs apt-get
# as root, through sudo when not root. Safe to run again. On another release
# it says so and tries anyway.
set -euo pipefail
source "$(dirname "$0")/usage.inc"
no_arguments "$@"
source "$(dirname "$0")/release.inc"

# The launcher's toolkit: FLTK 1.4 where the release has it (Debian 13; it
# follows the desktop's scale and is a Wayland client of its own), else 1.3.
# The two development packages exclude each other.
fltk_dev=libfltk1.3-dev
read_release || true
case "${release_codename:-}" in
  bookworm) ;;
  trixie) fltk_dev=libfltk1.4-dev ;;
  *) apt-cache show libfltk1.4-dev >/dev/null 2>&1 && fltk_dev=libfltk1.4-dev ;;
esac

PACKAGES=(
  # The build: compilers, CMake and pkg-config (FFmpeg is found through it).
  build-essential cmake pkg-config git
  # The fuzz tree: clang and its libFuzzer and sanitizer runtimes (those of
  # the release's own clang: 14 on Debian 12, 19 on Debian 13).
  clang libclang-rt-dev
  # Tests and benchmarks. binutils (objdump, ar, nm) reads the built raster
  # code for the loop alignment test and the placement benchmark script;
  # python3 checks the benchmark programs' JSON output.
  libgtest-dev libgmock-dev libbenchmark-dev binutils python3
  # The data generators: PNG previews (zlib), and the fonts they set text in.
  zlib1g-dev libfreetype-dev fonts-dejavu-core fonts-liberation2
  # The launcher's windows, and Xlib, which they call directly for window
  # manager hints and the keyboard focus. Debian's FLTK CMake files refer to
  # the fluid program, so find_package(FLTK) fails without it.
  "$fltk_dev" libx11-dev fluid
  # The launcher's sound, with the data of OpenAL Soft's HRTF.
  libopenal-dev libopenal-data
  # A sound server as a desktop runs it, for the tests and benchmarks that
  # play through one: PipeWire with its plugins, WirePlumber, PipeWire's
  # PulseAudio server, a session bus for them (dbus-daemon), and pactl and
  # parecord (pulseaudio-utils) to add outputs and record them.
  pipewire pipewire-bin libspa-0.2-modules wireplumber pipewire-pulse dbus-daemon pulseaudio-utils
  # The launcher's clip player.
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # The performance test's display, and on Wayland the compositor's shared
  # memory it shows its picture in.
  libsdl2-dev libwayland-dev
  # The end-to-end tests: the X server (Xvfb), xdotool, xwininfo, xprop and
  # xdpyinfo (x11-utils), import, convert and compare (imagemagick), and the
  # ffmpeg and ffprobe commands the clip tests make and read clips with;
  # the X Damage library, through which a test counts what a window redraws.
  # xvfb-run, the way to start the launcher where there is no display, needs
  # xauth, which xvfb only recommends. The performance test's full screen is
  # also checked under a window manager, openbox. setxkbmap (x11-xkb-utils)
  # sets the keyboard layouts the access keys are tried on. unshare
  # (util-linux) hides /proc from the launcher in the test of how it finds its
  # package folder.
  xvfb xauth xdotool x11-utils imagemagick ffmpeg openbox libxdamage-dev x11-xkb-utils util-linux
  # Two monitors that SDL sees as two displays: an X server with the dummy
  # video driver, whose outputs xrandr (x11-xserver-utils) sets side by side.
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  # The tests on a Wayland desktop: a headless sway with its Xwayland, wtype
  # for keys, grim for pictures and xhost (x11-xserver-utils) to let root into
  # the Xwayland of a compositor that runs as another user. SDL's Wayland
  # windows load EGL (Mesa's, with its drivers), which its renderer also draws
  # with.
  sway xwayland wtype grim libegl1 libegl-mesa0 libgl1-mesa-dri
  # The Debian package (scripts/make-deb.sh) and its end-to-end test:
  # dpkg-shlibdeps and dpkg-parsechangelog (dpkg-dev), lintian,
  # desktop-file-validate (desktop-file-utils) and appstreamcli (appstream);
  # the clean-root check (scripts/cleanroot-check.sh, not part of the test
  # run) makes its fresh Debian root with debootstrap. dpkg-buildpackage
  # builds the package with debhelper; the test reads the debug symbols with
  # gdb, and mandoc checks the manual pages.
  dpkg-dev lintian desktop-file-utils appstream debootstrap debhelper gdb mandoc
  # The apt repository (scripts/make-repo.sh and its test): reprepro makes
  # and signs it, gpg makes the test's throw-away key, gpgv checks it; the
  # repository check (scripts/repo-check.sh) runs the package's autopkgtest.
  reprepro gnupg gpgv autopkgtest
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

install=(apt-get install -y -qq --no-install-recommends "${missing[@]}")
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    {
      echo "Some packages are missing, and installing them needs root but sudo is not installed."
      echo "As root (su -), run:"
      echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
      echo "then run this command again."
    } >&2
    exit 1
  fi
  SUDO=(sudo)
fi
noun=packages
[ ${#missing[@]} -eq 1 ] && noun=package
if read_release; then
  echo "deps.sh: installing ${#missing[@]} $release_name $noun: ${missing[*]}"
else
  echo "deps.sh: written for $(known_releases_text), not $release_name; trying anyway" >&2
  echo "deps.sh: installing ${#missing[@]} $noun on $release_name: ${missing[*]}"
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"
