#!/usr/bin/env bash
# Builds the Debian package of the desktop program into out/package/, from a
# RelWithDebInfo build (the crash log then names functions, files and lines)
# without tests or benchmarks. Install it with
#   sudo apt install ./out/package/raze-dudodov_<version>_amd64.deb
# Set RAZE_BUILD_DIR to use another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${RAZE_BUILD_DIR:-build}
RAZE_BUILD_DIR=$build_dir RAZE_BUILD_TYPE=RelWithDebInfo bash scripts/build.sh \
  -DRAZE_BUILD_GUI=ON -DRAZE_BUILD_TESTS=OFF -DRAZE_BUILD_BENCH=OFF -DRAZE_SANITIZE=
mkdir -p out/package
cpack --config "$build_dir/CPackConfig.cmake" -B out/package
# CPack's staging folder is not part of the result.
rm -rf out/package/_CPack_Packages
