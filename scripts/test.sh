#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite under Wine.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)"
source scripts/wine-env.sh build/win32
trap wine_env_stop EXIT
status=0
ctest --test-dir build/win32 --output-on-failure -j "$(nproc)" || status=$?
exit $status
