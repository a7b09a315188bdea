#!/usr/bin/env bash
# Installs the dependencies, builds with warnings as errors and runs every test.
#   scripts/test.sh             the normal build
#   scripts/test.sh --sanitize  the same suite built with address and undefined-behaviour sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build_args=(-DRAZE_WERROR=ON)
build_dir=build
if [ "${1:-}" = "--sanitize" ]; then
  # GCC 12's sanitizer instrumentation raises false maybe-uninitialized
  # warnings inside the standard library, so warnings stay warnings here.
  build_args=(-DRAZE_WERROR=OFF -DRAZE_SANITIZE=address,undefined -DRAZE_BUILD_BENCH=OFF)
  build_dir=build-asan
fi
RAZE_BUILD_DIR=$build_dir bash scripts/build.sh "${build_args[@]}"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
