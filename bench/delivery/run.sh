#!/usr/bin/env bash
# Reply delivery figures of the installed program against the test chat window:
#  - per send mode, double-click to the chat window's last message beside the mode's waits
#    (their sum and the same waits timed bare in the same run);
#  - chat window leaving the screen centre to the main window hidden;
#  - typing a 10,000-byte reply, and sending a 144,000-byte one, beside the same characters
#    posted bare; the main window's longest unanswered message meanwhile beside a bare window;
#  - CPU share of the idle program with the 100 ms probe timer running (Form 1) beside the
#    same program with it stopped (Form 0), for the program and for the Wine server.
# usage: bench/delivery/run.sh [BUILD_DIR] [RUNS] [SECONDS] [long]
#   "long": the 144,000-byte send beside its floor alone, RUNS alternated pairs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build/win32}" && pwd)"
runs="${2:-15}"
seconds="${3:-60}"
part="${4:-all}"
if ! log="$(cmake --build "$build" -j6 --target Repliqo chatwin bench_delivery bench_bare_window 2>&1)"; then
  echo "$log" >&2
  echo "could not build the benchmark in $build" >&2
  exit 1
fi
app="$build/bench-delivery-app"
work="$build/bench-delivery-work"
rm -rf "$app" "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$app" >/dev/null
source "$root/scripts/wine-env.sh" "$build"
wine_env_display
wine_env_prefix
win() { winepath -w "$1" 2>/dev/null; }
export REPLIQO_TEST_BIN="$(win "$build/testbin")"
wine "$build/bench/delivery/bench_delivery.exe" "$(win "$app")" "$(win "$work")" "$runs" \
  "$(win "$build/bench/startup/bench_bare_window.exe")" "$part" 2>&1 | tr -d '\r'
if [ "$part" = long ]; then
  rm -rf "$app" "$work"
  exit 0
fi

hz="$(getconf CLK_TCK)"
section="$(printf '系统配置' | iconv -f UTF-8 -t GBK)"
source "$root/bench/wine_cpu.sh"
# Prints "program% server%" for the idle program with the given Form value.
measure() {
  local form="$1" pid server p0 p1 s0 s1
  printf '[%s]\r\nThesaurus=.\\data\\Thesaurus.db\r\nSet=1\r\nHotkey=0\r\nForm=%s\r\nOptimization=0\r\n' \
    "$section" "$form" >"$app/config.ini"
  (cd "$app" && exec wine Repliqo.exe </dev/null >/dev/null 2>&1) &
  pid=$!
  sleep 5  # start-up settles before the sample
  server="$(wineserver_pid)"
  p0="$(cpu_ticks "$pid")"; s0="$(cpu_ticks "$server")"
  sleep "$seconds"
  p1="$(cpu_ticks "$pid" 2>/dev/null || echo "$p0")"; s1="$(cpu_ticks "$server")"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v hz="$hz" -v t="$seconds" \
      'BEGIN { printf "%.3f %.3f\n", 100 * p / (hz * t), 100 * s / (hz * t) }'
}
read -r off_program off_server < <(measure 0)
read -r on_program on_server < <(measure 1)
echo
printf '%-34s %10s %10s %10s\n' "idle CPU, % of one core" "program" "server" "total"
awk -v a="$off_program" -v b="$off_server" 'BEGIN { printf "%-34s %10.3f %10.3f %10.3f\n", "probe timer stopped (baseline)", a, b, a + b }'
awk -v a="$on_program" -v b="$on_server" 'BEGIN { printf "%-34s %10.3f %10.3f %10.3f\n", "probe timer every 100 ms", a, b, a + b }'
awk -v a="$off_program" -v b="$off_server" -v c="$on_program" -v d="$on_server" \
    'BEGIN { printf "%-34s %10.3f %10.3f %10.3f\n", "the timer'"'"'s share (goal under 0.5)", c - a, d - b, c + d - a - b }'
echo "(over ${seconds} s each)"
rm -rf "$app" "$work"
