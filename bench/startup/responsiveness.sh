#!/usr/bin/env bash
# Start-up responsiveness against an update server that never answers: the longest time the
# main window leaves a message unanswered while it starts and its update check waits out its
# bound, beside the bare one-window program under the same Wine (median of a few runs).
# The program is the test build aimed at the local test server's silent address.
# usage: bench/startup/responsiveness.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build/win32}" && pwd)"
runs="${2:-3}"
cmake --build "$build" --target update_e2e_repliqo_silent bench_bare_window bench_responsive >/dev/null
# The port configuring gave the test server: the one asked for, else the free one it took.
port="$(sed -n 's/^REPLIQO_TEST_HTTP_PORT:[A-Z]*=//p' "$build/CMakeCache.txt")"
[ -n "$port" ] || port="$(sed -n 's/^REPLIQO_HTTP_PORT_CHOSEN:[A-Z]*=//p' "$build/CMakeCache.txt")"
app="$build/bench-responsive-app"
rm -rf "$app"
cmake --install "$build" --prefix "$app" >/dev/null
cp "$build/tests/updater/e2e/variants/silent/Repliqo.exe" "$app/Repliqo.exe"
server_root="$build/bench-responsive-http"
pid_file="$server_root.pid"
mkdir -p "$server_root"
python3 "$root/tests/support/http_server.py" start --port "$port" --root "$server_root" --pid-file "$pid_file"
trap 'python3 "$root/tests/support/http_server.py" stop --pid-file "$pid_file"; rm -rf "$app" "$server_root"' EXIT
source "$root/scripts/wine-env.sh" "$build"
wine_env_display
wine_env_prefix
win() { winepath -w "$1" 2>/dev/null; }
probe="$build/bench/startup/bench_responsive.exe"
watch_ms=17000  # beyond the check's 15 s bound
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
measure() {  # program
  for _ in $(seq 1 "$runs"); do wine "$probe" "$(win "$1")" "$(win "$app")" "$watch_ms" | awk '{print $1}'; done | median
}
bare=$(measure "$build/bench/startup/bench_bare_window.exe")
repliqo=$(measure "$app/Repliqo.exe")
printf '%-48s %10s %10s\n' "figure" "Repliqo" "baseline"
printf '%-48s %10s %10s\n' "longest unanswered message, silent server (ms)" "$repliqo" "$bare"
echo "goal: under 100 ms; the baseline is a bare window that does nothing at start-up."
