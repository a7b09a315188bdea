#!/usr/bin/env bash
# Configures and builds the project into build/ (or $RAZE_BUILD_DIR).
# Extra arguments go to CMake's configure step, e.g. -DRAZE_SANITIZE=address,undefined.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${RAZE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${RAZE_BUILD_TYPE:-RelWithDebInfo} "$@"
cmake --build "$build_dir" --parallel "$(nproc)"
