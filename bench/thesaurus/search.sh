#!/usr/bin/env bash
# The search box's filter at 100,000 entries per keystroke beside a bare scan of the same texts.
# Usage: bench/thesaurus/search.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build/win32}" && pwd)"
if ! cmake --build "$build" -j6 --target search_bench >/dev/null; then
  echo "could not build search_bench in $build (is bench/ part of the build?)" >&2
  exit 1
fi
bench="$(find "$build/bench" -name search_bench.exe | head -n1)"
work="$build/bench-search-work"
rm -rf "$work"
mkdir -p "$work"
source "$root/scripts/wine-env.sh" "$build"
wine_env_prefix
(cd "$work" && wine "$bench" 2>/dev/null | tr -d "\r" | iconv -f GBK -t UTF-8)
rm -rf "$work"
