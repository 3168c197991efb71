#!/usr/bin/env bash
# The performance test on a Wayland desktop: a headless sway of its own (see
# wayland.inc), with its output at scale 1 (640 x 480) and at scale 2
# (1280 x 960 pixels, 640 x 480 for programs), each time through SDL's Wayland
# driver (SDL_VIDEODRIVER=wayland, as many users set it) and through X on the
# desktop's Xwayland (what SDL picks by itself when both are there).
#   - The platform layer in full screen: the output shows exactly the expected
#     picture, every pixel doubled at scale 2; on the Wayland driver the keys
#     typed on the desktop's keyboard arrive as the same set-1 scan codes as
#     on a plain X server; a termination request ends the run through
#     WM_CLOSE and WM_DESTROY.
#   - KEST_W95 full screen and with "debug": the results page fills the
#     output; on the Wayland driver Esc ends the run with status 0 and
#     nothing on standard error.
#   - Without an EGL library (SDL_VIDEO_EGL_DRIVER names none there is),
#     where SDL 2.26 makes no Wayland window, KEST_W95 says so in one line on
#     standard error and exits with status 1 at once; where SDL makes one
#     (2.32), the picture shows. Nothing runs unseen.
# Runs as root (the compositor then runs as nobody) or as an ordinary user.
# Exits 0 on success.
set -euo pipefail

binary_dir=${KORRIN_BINARY_DIR:?}
program="${KORRIN_PACKAGE_DIR:?}/demo3/KEST_W95"
sdlcheck="$binary_dir/tests/e2e_perftest_sdlcheck"
check="$binary_dir/tests/e2e_perftest_shotcheck"
artifacts="$binary_dir/e2e-artifacts"
mkdir -p "$artifacts"

source "$(dirname "$0")/kest_sdl_common.inc"
source "$(dirname "$0")/wayland.inc"
trap 'stop_sway; cleanup' EXIT
# What the programs and their libraries keep for the user (FLTK's settings,
# Mesa's shader cache) goes into the test's own folder.
export HOME="$work/home"
mkdir -p "$HOME"

key_command="wtype -k"
cd "$work"
unset DISPLAY SDL_VIDEODRIVER

# run_as DRIVER COMMAND... &: the command on the Wayland driver, or on X
# through Xwayland with the Wayland display still named (a desktop session).
# It takes the place of the background shell, so that $! is the program.
run_as() {
  local driver=$1
  shift
  if [ "$driver" = wayland ]; then
    exec env SDL_VIDEODRIVER=wayland "$@"
  else
    exec env DISPLAY="$xwayland_display" "$@"
  fi
}

# wshot PAGE NAME: the output as an artifact, checked as that page of the
# program scaled over the whole output.
wshot() {
  local png="$artifacts/$2.png" w h
  grab "$png"
  read -r w h <<<"$(identify -format '%w %h' "$png")"
  convert "$png" -depth 8 "rgb:$work/shot.rgb"
  "$check" "$1" "$work/shot.rgb" "$w" "$h" fit || fail "$2: the output is not the $1 page"
}

await_exit() {  # seconds: waits for $pid to end by itself
  for _ in $(seq 1 $(($1 * 20))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.05
  done
  fail "the program is still running after $1 s"
}

for scale in 1 2; do
  start_sway "$((640 * scale))x$((480 * scale))" "$scale" || fail "sway did not start"
  for driver in wayland x11; do
    what="$driver, scale $scale"

    # --- the platform layer: picture, keys, end
    rm -f "$work/expected.png"
    hold_keyboard
    run_as "$driver" "$sdlcheck" fullscreen "$work" >"$work/log" 2>"$work/err" &
    pid=$!
    await_line '^READY$'
    grep -q "^DRIVER SDL $driver " "$work/log" || fail "$what: not SDL's $driver driver"
    sleep 0.5
    shot="$artifacts/kest_wayland_sdl_${driver}_$scale.png"
    grab "$shot"
    if [ "$scale" = 1 ]; then
      expect_same_picture "$work/expected.png" "$shot" "$what"
    else
      convert "$work/expected.png" -filter point -resize 200% "$work/expected2.png"
      expect_same_picture "$work/expected2.png" "$shot" "$what"
    fi
    # Through Xwayland, SDL's X driver reads the keyboard through the keymap
    # it found at its start, and this desktop's only keyboards are wtype's,
    # whose keymaps hold only the keys they type: the keys are checked on the
    # Wayland driver, and on X under plain X servers (kest_sdl_fullscreen).
    [ "$driver" = wayland ] && check_keys
    kill -TERM "$pid"
    await_line '^DESTROYED$'
    wait "$pid" || fail "$what: the platform layer's run ended with $?"
    pid=""

    # --- KEST_W95, full screen and in its window
    for words in "" debug; do
      name="kest_wayland_${driver}_${scale}${words:+_$words}"
      hold_keyboard
      run_as "$driver" "$program" $words >"$work/log" 2>"$work/err" &
      pid=$!
      sleep 1.5
      kill -0 "$pid" 2>/dev/null || fail "$what $words: ended by itself: $(cat "$work/err")"
      wshot results "$name"
      if [ "$driver" = wayland ]; then
        wtype -k Escape
        await_exit 10
        expect_clean_end "$what $words: Esc"
      else
        kill -TERM "$pid"
        await_exit 10
        wait "$pid" || true
        pid=""
      fi
    done
  done

  # --- without EGL: SDL 2.26 makes no Wayland window then, and the program
  # says so and ends; SDL 2.32 makes one, and the picture shows. Either way
  # nothing runs unseen.
  if [ "$scale" = 1 ]; then
    hold_keyboard
    SDL_VIDEODRIVER=wayland SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1 "$program" >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 1 30); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
      sleep 1
      wshot results kest_wayland_no_egl
      wtype -k Escape
      await_exit 10
      expect_clean_end "without EGL: Esc"
    else
      status=0
      wait "$pid" || status=$?
      pid=""
      [ "$status" = 1 ] || fail "without EGL: exit status $status"
      [ "$(wc -l <"$work/err")" = 1 ] || fail "without EGL: standard error is not one line: $(cat "$work/err")"
      grep -q "^KEST_W95 cannot show its picture with SDL's wayland video driver" "$work/err" ||
        fail "without EGL: standard error says: $(cat "$work/err")"
      [ -s "$work/out" ] && fail "without EGL: standard output: $(cat "$work/out")"
      rm -f debug.err
    fi
  fi
  stop_sway
done
echo "kest_wayland: all checks passed"
