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
memory=$(wine "$launch" "$(win "$app/Repliqo.exe")" "$(win "$app")" 3000 | awk '{print $2}')
printf '%-34s %12s %12s %8s\n' "figure" "Repliqo" "baseline" "ratio"
printf '%-34s %12s %12s %8s\n' "start-up to visible window (ms)" "$repliqo" "$bare" \
  "$(awk -v a="$repliqo" -v b="$bare" 'BEGIN {printf "%.2f", a / b}')"
printf '%-34s %12s %12s %8s\n' "idle private memory (MB)" \
  "$(awk -v m="$memory" 'BEGIN {printf "%.2f", m / 1048576}')" "4.00 (goal)" \
  "$(awk -v m="$memory" 'BEGIN {printf "%.2f", m / 1048576 / 4}')"
rm -rf "$app"
