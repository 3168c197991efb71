#!/usr/bin/env bash
# KEST_W95's full screen on desktops of 640 x 480, 1024 x 768 and 1280 x 1024,
# each without a window manager and with one (openbox): the window covers the
# whole screen and shows the whole 640 x 480 picture scaled as large as it
# goes with its shape kept, black bars where the shapes differ (1280 x 1024).
# The screenshot is checked through the scaling: the logo, both title lines
# and the reference rows with their scores pixel for pixel, black around the
# frame. Esc ends each run with status 0.
# Runs one X server per screen size; exits 0 on success.
set -euo pipefail

if [ -z "${KEST_SCREEN:-}" ]; then
  for size in 640x480 1024x768 1280x1024; do
    KEST_SCREEN=$size KORRIN_XVFB_SCREEN=${size}x24 \
      bash "${KORRIN_SOURCE_DIR:?}/scripts/with-xvfb.sh" bash "$0" "$@"
  done
  exit 0
fi

program="${KORRIN_PACKAGE_DIR:?}/demo3/KEST_W95"
check="${KORRIN_BINARY_DIR:?}/tests/e2e_perftest_shotcheck"
artifacts="$KORRIN_BINARY_DIR/e2e-artifacts"
mkdir -p "$artifacts"
source "$(dirname "$0")/kest_sdl_common.inc"

source "$(dirname "$0")/window_manager.inc"
trap 'stop_wm; cleanup' EXIT

read -r sw sh <<<"$(screen_size)"
[ "${sw}x$sh" = "$KEST_SCREEN" ] || fail "the X screen is ${sw}x$sh, not $KEST_SCREEN"

await_geometry() {  # window, wanted "x y width height"
  local got=""
  for _ in $(seq 1 100); do
    got=$(geometry "$1")
    [ "$got" = "$2" ] && return 0
    sleep 0.05
  done
  fail "window at $got, not $2"
}

cd "$work"
for manager in none openbox; do
  name="kest_prog_fullscreen_${KEST_SCREEN}_$manager"
  [ "$manager" = openbox ] && start_wm
  "$program" >"$work/log" 2>"$work/err" &
  pid=$!
  win=$(await_window)
  await_geometry "$win" "0 0 $sw $sh"
  sleep 0.5
  shot results "$name" fit

  xdotool windowfocus --sync "$win"
  xdotool key Escape
  expect_clean_end "$name: Esc"
  stop_wm
done
echo "kest_prog_fullscreen_sizes ($KEST_SCREEN): all checks passed"
