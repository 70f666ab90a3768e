#!/usr/bin/env bash
# Where the private memory of a loaded thesaurus goes: the resident anonymous memory (read from
# Linux: Wine does not fill in the private-usage counter) after each stage of
# bench_memory_stages on a generated thesaurus of the given size.
# usage: bench/startup/memory.sh [BUILD_DIR] [ENTRIES]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build/win32}" && pwd)"
entries="${2:-100000}"
cmake --build "$build" --target bench_memory_stages bench_write_thesaurus >/dev/null
source "$root/scripts/wine-env.sh" "$build"
wine_env_prefix
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$(winepath -w "$work/Thesaurus.db" 2>/dev/null)"
wine "$build/bench/startup/bench_write_thesaurus.exe" "$entries" "$file"
exe="$(winepath -w "$build/bench/startup/bench_memory_stages.exe" 2>/dev/null)"
pattern="^$(printf '%s' "$exe" | sed 's/[][\\.*^$(){}+?|]/\\&/g') "  # this build's, whatever else runs
coproc stages { wine "$exe" "$file"; }
last=0
printf '%-44s %10s %10s\n' stage "MB" "+MB"
while IFS= read -r stage <&"${stages[0]}"; do
  stage="${stage%$'\r'}"
  pid=$(pgrep -f "$pattern" | head -n1 || true)
  kb=$(awk '/^RssAnon:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  awk -v s="$stage" -v k="$kb" -v l="$last" 'BEGIN {printf "%-44s %10.1f %10.1f\n", s, k / 1024, (k - l) / 1024}'
  last=$kb
  echo >&"${stages[1]}" 2>/dev/null || break
done
