#!/usr/bin/env bash
# Pictures of the styled main window under a real X server (Xvfb): idle, with a
# video dragged over it, with the video dropped, and after a run. Written to
# out/screenshots/.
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
QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
  "$build_dir/tests/gui/gui_screenshot" "$out_dir"
