#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the program's main job:
# the window when a display is available, otherwise the headless self-test on
# a sample clip with four known hard cuts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Every option the run depends on is set, whatever an earlier configuration of
# build/ chose: the desktop program, unsanitized; no tests or benchmarks.
bash scripts/build.sh -DRAZE_BUILD_GUI=ON -DRAZE_BUILD_TESTS=OFF -DRAZE_BUILD_BENCH=OFF -DRAZE_SANITIZE=
program=build/src/raze-dudodov

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi

mkdir -p out/sample
clip=out/sample/five_shots.mp4
if [ ! -f "$clip" ]; then
  # Five two-second shots at 24 fps: hard cuts at frames 48, 96, 144 and 192.
  ffmpeg -y -v error -nostdin \
    -f lavfi -i testsrc2=s=640x360:r=24:d=2 \
    -f lavfi -i smptebars=s=640x360:r=24:d=2 \
    -f lavfi -i color=c=darkred:s=640x360:r=24:d=2 \
    -f lavfi -i color=c=navy:s=640x360:r=24:d=2 \
    -f lavfi -i rgbtestsrc=s=640x360:r=24:d=2 \
    -filter_complex "[0][1][2][3][4]concat=n=5:v=1:a=0,format=yuv420p" \
    -c:v libx264 "$clip"
fi
echo "No display: running the headless self-test on $clip (four hard cuts)."
RUVEVOVIVIR_SELFTEST="$clip" RUVEVOVIVIR_SELFTEST_OUT=out/sample/five_shots_Spots_2-4Frame.aaf "$program"
