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
hz="$(getconf CLK_TCK)"
section="$(printf '系统配置' | iconv -f UTF-8 -t GBK)"

source "$root/bench/wine_cpu.sh"

# Sets one key in the copy's config.ini (code page 936, CRLF lines).
set_value() {
  local config="$1/config.ini" key="$2" value="$3"
  if [ ! -f "$config" ]; then
    printf '[%s]\r\n%s=%s\r\n' "$section" "$key" "$value" >"$config"
  elif LC_ALL=C grep -q "^$key=" "$config"; then
    LC_ALL=C sed -i "s/^$key=[^\r]*/$key=$value/" "$config"
  else
    LC_ALL=C sed -i "/^\[$section\]/a $key=$value\r" "$config"
  fi
}

# Prints "program% server%" for one run of the program with the given Optimization and Form
# values.
measure() {
  local value="$1" form="$2" work pid server i p0 p1 s0 s1
  work="$(mktemp -d)"
  cp -r "$program"/. "$work"/
  set_value "$work" Optimization "$value"
  set_value "$work" Form "$form"
  (cd "$work" && exec wine Repliqo.exe </dev/null >/dev/null 2>&1) &
  pid=$!
  for i in $(seq 1 120); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Repliqo(' && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  if ! xwininfo -root -tree 2>/dev/null | grep -q '"Repliqo('; then
    echo "warning: no main window seen (Optimization=$value Form=$form)" >&2
  fi
  sleep 3  # let start-up work settle before sampling
  server="$(wineserver_pid)"
  p0="$(cpu_ticks "$pid")"; s0="$(cpu_ticks "$server")"
  sleep "$seconds"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "warning: the program ended during the sample (Optimization=$value Form=$form)" >&2
  fi
  p1="$(cpu_ticks "$pid" 2>/dev/null || echo "$p0")"; s1="$(cpu_ticks "$server")"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$work"
  awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v hz="$hz" -v t="$seconds" \
      'BEGIN { printf "%.3f %.3f\n", 100 * p / (hz * t), 100 * s / (hz * t) }'
}

read -r off_program off_server < <(measure 0 0)
read -r on_program on_server < <(measure 1 0)
read -r probe_program probe_server < <(measure 0 1)
printf '%-26s %10s %10s %10s %14s\n' "idle program" "program %" "server %" "total %" "total / base"
row() {
  awk -v n="$1" -v a="$2" -v b="$3" -v base="$(awk -v a="$off_program" -v b="$off_server" 'BEGIN { print a + b }')" \
      'BEGIN { r = (base > 0) ? sprintf("%.1f", (a + b) / base) : "n/a"; printf "%-26s %10.3f %10.3f %10.3f %14s\n", n, a, b, a + b, r }'
}
row "baseline (both off)" "$off_program" "$off_server"
row "optimisation on" "$on_program" "$on_server"
row "auto show/hide on" "$probe_program" "$probe_server"
echo "(share of one core over ${seconds} s each; goal: baseline under 0.5)"
