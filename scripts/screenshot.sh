#!/usr/bin/env bash
# Pictures of the styled main window under a real X server (Xvfb), written to
# out/screenshots/:
#   idle.png, dragging.png, before-run.png, after-run.png, strip.png,
#   candidates.png, review.png
#                      the window on a 1280x1024 screen
#   wide.png           the whole 1920x1080 screen after a run
#   small-screen.png   the whole 1366x768 screen after a run
#   scaled.png         the whole 1920x1080 screen at 1.5x scaling after a run
#   and for each screen NAME-strip.png (the frames around the dissolve) and
#   NAME-candidates.png (a place worth a look selected)
# The screen pictures fail the script when the action button, the outcome of
# the run or a button of the review is not in view.
#   scripts/screenshot.sh            builds gui_screenshot into build/ first
# Set RAZE_BUILD_DIR to use another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${RAZE_BUILD_DIR:-build}
out_dir=out/screenshots

# Keeps the folder's other settings; gui_screenshot needs the desktop program
# and lives among the tests, so both are turned on whatever was chosen before.
generator=()
[ -f "$build_dir/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$build_dir" "${generator[@]}" -DRAZE_BUILD_GUI=ON -DRAZE_BUILD_TESTS=ON >/dev/null
cmake --build "$build_dir" --target gui_screenshot
mkdir -p "$out_dir"

# xcb, not offscreen: the pictures show what a desktop user would see.
shoot() {
  local screen=$1
  shift
  QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 ${screen}x24" \
    "$build_dir/tests/gui/gui_screenshot" "$out_dir" "$@"
}
shoot 1280x1024
shoot 1920x1080 wide
shoot 1366x768 small-screen
QT_SCALE_FACTOR=1.5 shoot 1920x1080 scaled
