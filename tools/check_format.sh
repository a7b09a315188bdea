#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes of
# it with the project's .clang-format. Run clang-format -i on a file to fix it.
set -euo pipefail
cd "$(dirname "$0")/.."
find src tests bench tools -name '*.h' -o -name '*.cpp' | sort |
  xargs clang-format --dry-run --Werror
