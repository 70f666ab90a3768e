#!/usr/bin/env bash
# CPU share of the program plus the Wine server with memory optimisation on, beside the floor
# of one trimming walk a second in a bare program, both in the same run, with the default
# processes and with extra sleeping processes for every walk to visit.
# Usage: bench/trimmer/rate.sh PROGRAM_DIR [BUILD_DIR] [SECONDS] [EXTRA_PROCESSES]
#   PROGRAM_DIR      an installed program folder (cmake --install BUILD_DIR --prefix PROGRAM_DIR)
#   BUILD_DIR        the build tree with kestrum_bench and whose Wine prefix is used (build/win32)
#   SECONDS          length of each sample (default 30)
#   EXTRA_PROCESSES  sleeping processes of the second round (default 30)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
program="$(cd "$1" && pwd)"
build="$(cd "${2:-$root/build/win32}" && pwd)"
seconds="${3:-30}"
extra="${4:-30}"
[ -f "$program/Repliqo.exe" ] || { echo "no Repliqo.exe in $program" >&2; exit 2; }
bench="$(find "$build" -name kestrum_bench.exe -path '*bench*' | head -n1)"
[ -n "$bench" ] || { echo "no kestrum_bench.exe in $build (build the target kestrum_bench)" >&2; exit 2; }

source "$root/scripts/wine-env.sh" "$build"
wine_env_display
wine_env_prefix
source "$root/bench/wine_cpu.sh"
source "$root/bench/trimmer/program_cpu.sh"

# "program% server%" of the bare program walking once a second with the installed plug-in.
measure_floor() {
  local pid server p0 p1 s0 s1
  wine "$bench" --walk-every 1000 $((seconds + 5)) --library "$program/plugin/Kestrum.dll" </dev/null >/dev/null 2>&1 &
  pid=$!
  sleep 3
  server="$(wineserver_pid)"
  p0="$(cpu_ticks "$pid")"; s0="$(cpu_ticks "$server")"
  sleep "$seconds"
  p1="$(cpu_ticks "$pid" 2>/dev/null || echo "$p0")"; s1="$(cpu_ticks "$server")"
  wait "$pid" 2>/dev/null || true
  share_of $((p1 - p0)) $((s1 - s0))
}

printf '%-24s %12s %12s %8s\n' "processes" "program %" "floor %" "ratio"
for n in 0 "$extra"; do
  holder=
  if [ "$n" -gt 0 ]; then
    # The sleeping processes live until the holder's input ends (closing descriptor 6).
    fifo="$(mktemp -u)"; mkfifo "$fifo" "$fifo.in"
    wine "$bench" --hold "$n" <"$fifo.in" >"$fifo" 2>/dev/null &
    holder=$!
    exec 6>"$fifo.in"
    grep -q -m1 holding <"$fifo" || true
    rm -f "$fifo" "$fifo.in"
  fi
  read -r on_program on_server < <(measure_program Optimization=1 Form=0)
  read -r floor_program floor_server < <(measure_floor)
  [ -z "$holder" ] || { exec 6>&-; wait "$holder" 2>/dev/null || true; }
  awk -v n="$n" -v a="$on_program" -v b="$on_server" -v c="$floor_program" -v d="$floor_server" 'BEGIN {
    on = a + b; floor = c + d
    printf "%-24s %12.3f %12.3f %8s\n", "default + " n, on, floor, ((floor > 0) ? sprintf("%.2f", on / floor) : "n/a") }'
done
echo "(program and Wine server, share of one core over ${seconds} s each; floor: a bare program"
echo " walking once a second with the same plug-in; goal: ratio at most 1.5 and under 2 %)"
