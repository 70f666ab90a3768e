#!/usr/bin/env bash
# CPU share of the idle main program, with memory optimisation off and auto show/hide off
# (the baseline), with optimisation on, and with auto show/hide on (the 100 ms probe), each
# over the same span. The trimming walk also keeps the Wine server busy (snapshots and opens
# are server requests), so its share is shown beside the program's.
# Usage: bench/trimmer/cpu_share.sh PROGRAM_DIR [BUILD_DIR] [SECONDS]
#   PROGRAM_DIR  an installed program folder (cmake --install BUILD_DIR --prefix PROGRAM_DIR)
#   BUILD_DIR    the build tree whose Wine prefix and display are used (default build/trimmer)
#   SECONDS      length of each sample (default 60)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
program="$(cd "$1" && pwd)"
build="${2:-$root/build/trimmer}"
seconds="${3:-60}"
[ -f "$program/Repliqo.exe" ] || { echo "no Repliqo.exe in $program" >&2; exit 2; }

source "$root/scripts/wine-env.sh" "$build"
wine_env_display
wine_env_prefix
source "$root/bench/wine_cpu.sh"
source "$root/bench/trimmer/program_cpu.sh"

read -r off_program off_server < <(measure_program Optimization=0 Form=0)
read -r on_program on_server < <(measure_program Optimization=1 Form=0)
read -r probe_program probe_server < <(measure_program Optimization=0 Form=1)
printf '%-26s %10s %10s %10s %14s\n' "idle program" "program %" "server %" "total %" "total / base"
row() {
  awk -v n="$1" -v a="$2" -v b="$3" -v base="$(awk -v a="$off_program" -v b="$off_server" 'BEGIN { print a + b }')" \
      'BEGIN { r = (base > 0) ? sprintf("%.1f", (a + b) / base) : "n/a"; printf "%-26s %10.3f %10.3f %10.3f %14s\n", n, a, b, a + b, r }'
}
row "baseline (both off)" "$off_program" "$off_server"
row "optimisation on" "$on_program" "$on_server"
row "auto show/hide on" "$probe_program" "$probe_server"
echo "(share of one core over ${seconds} s each; goal: baseline under 0.5)"
