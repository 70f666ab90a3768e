#!/usr/bin/env bash
# Microseconds per trimming walk with the full snapshot and with the processes-only snapshot,
# side by side in one run, with idle processes running under the same Wine.
# Usage: bench/trimmer/run.sh [BUILD_DIR] [IDLE_PROCESSES] [CALLS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build/trimmer}"
idle="${2:-50}"
calls="${3:-300}"
if ! log="$(cmake --build "$build" -j6 --target kestrum_bench 2>&1)"; then
  echo "$log" >&2
  echo "could not build kestrum_bench in $build" >&2
  exit 1
fi
bench="$(find "$build" -name kestrum_bench.exe -path '*bench*' | head -n1)"
library="$(find "$build/trimmer" -name Kestrum.dll | head -n1)"
source "$root/scripts/wine-env.sh" "$build"
wine_env_display
wine_env_prefix
# Wine takes the Linux path behind its Z: drive.
wine "$bench" --idle-processes "$idle" --calls "$calls" --library "Z:$library" 2>/dev/null | tr -d '\r'
