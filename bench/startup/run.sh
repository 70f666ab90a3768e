#!/usr/bin/env bash
# Start-up time to a visible main window (median of several runs) beside a bare one-window
# program under the same Wine, and the idle private memory of Repliqo.exe.
# usage: bench/startup/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build/win32}" && pwd)"
runs="${2:-9}"
cmake --build "$build" --target Repliqo bench_bare_window bench_launch >/dev/null
app="$build/bench-startup-app"
rm -rf "$app"
cmake --install "$build" --prefix "$app" >/dev/null
# No update server in the benchmark: the check must not wait for the network.
source "$root/scripts/wine-env.sh" "$build"
wine_env_display
wine_env_prefix
win() { winepath -w "$1" 2>/dev/null; }
launch="$build/bench/startup/bench_launch.exe"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
measure() {  # program workdir idle
  for _ in $(seq 1 "$runs"); do wine "$launch" "$(win "$1")" "$(win "$2")" 0 | awk '{print $1}'; done | median
}
bare=$(measure "$build/bench/startup/bench_bare_window.exe" "$app")
repliqo=$(measure "$app/Repliqo.exe" "$app")
# Private (anonymous resident) memory of the idle process, read from Linux: Wine does not
# fill in the private-usage counter.
idle_private_kb() {  # program pattern
  wine "$launch" "$(win "$1")" "$(win "$app")" 6000 >/dev/null &
  local launcher=$! pid="" kb=0
  sleep 4
  pid=$(pgrep -f "$2" | head -n1 || true)
  [ -n "$pid" ] && kb=$(awk '/^RssAnon:/ {print $2}' "/proc/$pid/status")
  wait "$launcher" || true
  echo "${kb:-0}"
}
memory_kb=$(idle_private_kb "$app/Repliqo.exe" '^[A-Z]:.*bench-startup-app.Repliqo\.exe$')
bare_kb=$(idle_private_kb "$build/bench/startup/bench_bare_window.exe" '^[A-Z]:.*bench_bare_window\.exe$')
printf '%-34s %12s %12s %8s\n' "figure" "Repliqo" "baseline" "ratio"
printf '%-34s %12s %12s %8s\n' "start-up to visible window (ms)" "$repliqo" "$bare" \
  "$(awk -v a="$repliqo" -v b="$bare" 'BEGIN {printf "%.2f", a / b}')"
printf '%-34s %12s %12s %8s\n' "idle private memory (MB)" \
  "$(awk -v m="$memory_kb" 'BEGIN {printf "%.2f", m / 1024}')" "$(awk -v m="$bare_kb" 'BEGIN {printf "%.2f", m / 1024}')" \
  "$(awk -v a="$memory_kb" -v b="$bare_kb" 'BEGIN {printf "%.2f", b ? a / b : 0}')"
printf '%-34s %12s\n' "  above the bare program (MB)" "$(awk -v a="$memory_kb" -v b="$bare_kb" 'BEGIN {printf "%.2f", (a - b) / 1024}')"
rm -rf "$app"
