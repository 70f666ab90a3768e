#!/usr/bin/env bash
# The thesaurus in memory on generated thesauri of 1,000, 20,000 and 100,000 entries, each
# figure beside a baseline of the same run (loading beside reading and splitting the file,
# saving and adding an entry beside writing the file from memory, flushing and renaming it),
# and the spread of WaitPumped(100, 1, 0); then the same through the real main window loaded
# in the bench's process (load at start-up beside a bare list box, selection beside a bare list
# box and bare controls, save, add and delete through the window's event handling, the raw
# editor's open to its first paint and to the end of its wrapping beside a bare Scintilla loaded
# with the same bytes, and its save); bench/thesaurus/main_window_bench.cpp names each floor.
# Usage: bench/thesaurus/run.sh [BUILD_DIR] [WAITS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build/win32}" && pwd)"
waits="${2:-50}"
if ! cmake --build "$build" -j6 --target thesaurus_bench thesaurus_window_bench >/dev/null; then
  echo "could not build thesaurus_bench in $build (is bench/ part of the build?)" >&2
  exit 1
fi
bench="$(find "$build/bench" -name thesaurus_bench.exe | head -n1)"
window_bench="$(find "$build/bench" -name thesaurus_window_bench.exe | head -n1)"
work="$build/bench-thesaurus-work"
rm -rf "$work"
mkdir -p "$work"
source "$root/scripts/wine-env.sh" "$build"
wine_env_display
wine_env_prefix
(cd "$work" && wine "$bench" "$waits" 2>/dev/null | tr -d '\r')
rm -rf "$work"
mkdir -p "$work"
echo
echo "main window"
(cd "$work" && wine "$window_bench" 2>/dev/null | tr -d '\r')
rm -rf "$work"
