#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the program's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
echo "Built. The program's entry is not written yet."
