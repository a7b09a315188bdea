#!/usr/bin/env bash
# Installs the dependencies, builds with warnings as errors and runs every test.
#   scripts/test.sh             the normal build
#   scripts/test.sh --sanitize  the same suite built with address and undefined-behaviour sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# Every option the suite depends on is set, whatever an earlier configuration
# of the folder chose (scripts/run.sh turns the tests off in build/): the tests
# need the desktop program for the window's and the packaging tests.
build_args=(-DRAZE_BUILD_TESTS=ON -DRAZE_BUILD_GUI=ON -DRAZE_WERROR=ON -DRAZE_SANITIZE= -DRAZE_BUILD_BENCH=ON)
build_dir=build
if [ "${1:-}" = "--sanitize" ]; then
  # GCC 12's sanitizer instrumentation raises false maybe-uninitialized
  # warnings inside the standard library, so warnings stay warnings here.
  build_args=(-DRAZE_BUILD_TESTS=ON -DRAZE_BUILD_GUI=ON -DRAZE_WERROR=OFF -DRAZE_SANITIZE=address,undefined -DRAZE_BUILD_BENCH=OFF)
  build_dir=build-asan
  # Leaks inside libfontconfig are not ours (see the file).
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
RAZE_BUILD_DIR=$build_dir bash scripts/build.sh "${build_args[@]}"

export QT_QPA_PLATFORM=offscreen
# A build that registered no test is a failure, not an empty success.
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --parallel "$(nproc)"
