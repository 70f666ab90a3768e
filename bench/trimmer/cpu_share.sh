#!/usr/bin/env bash
# CPU share of the idle main program, with memory optimisation off (the baseline) and on,
# each over the same span. The trimming walk also keeps the Wine server busy (snapshots and
# opens are server requests), so its share is shown beside the program's.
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

# utime + stime of a process, all its threads (the name field may hold spaces).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

# The Wine server of this prefix works in a folder named after the prefix's device and inode.
wineserver_pid() {
  local name d
  name="$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")"
  for d in /proc/[0-9]*; do
    case "$(readlink "$d/cwd" 2>/dev/null)" in */"$name") echo "${d#/proc/}"; return;; esac
  done
}

# Sets Optimization in the copy's config.ini (code page 936, CRLF lines).
set_optimization() {
  local config="$1/config.ini" value="$2"
  if [ ! -f "$config" ]; then
    printf '[%s]\r\nOptimization=%s\r\n' "$section" "$value" >"$config"
  elif LC_ALL=C grep -q '^Optimization=' "$config"; then
    LC_ALL=C sed -i "s/^Optimization=[^\r]*/Optimization=$value/" "$config"
  else
    LC_ALL=C sed -i "/^\[$section\]/a Optimization=$value\r" "$config"
  fi
}

# Prints "program% server%" for one run of the program with the given Optimization value.
measure() {
  local value="$1" work pid server i p0 p1 s0 s1
  work="$(mktemp -d)"
  cp -r "$program"/. "$work"/
  set_optimization "$work" "$value"
  (cd "$work" && exec wine Repliqo.exe </dev/null >/dev/null 2>&1) &
  pid=$!
  for i in $(seq 1 120); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Repliqo(' && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  if ! xwininfo -root -tree 2>/dev/null | grep -q '"Repliqo('; then
    echo "warning: no main window seen (Optimization=$value)" >&2
  fi
  sleep 3  # let start-up work settle before sampling
  server="$(wineserver_pid)"
  p0="$(cpu_ticks "$pid")"; s0="$(cpu_ticks "$server")"
  sleep "$seconds"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "warning: the program ended during the sample (Optimization=$value)" >&2
  fi
  p1="$(cpu_ticks "$pid" 2>/dev/null || echo "$p0")"; s1="$(cpu_ticks "$server")"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$work"
  awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v hz="$hz" -v t="$seconds" \
      'BEGIN { printf "%.3f %.3f\n", 100 * p / (hz * t), 100 * s / (hz * t) }'
}

read -r off_program off_server < <(measure 0)
read -r on_program on_server < <(measure 1)
printf '%-18s %12s %12s %12s\n' "optimisation" "program %" "server %" "total %"
awk -v a="$off_program" -v b="$off_server" 'BEGIN { printf "%-18s %12.3f %12.3f %12.3f\n", "off (baseline)", a, b, a + b }'
awk -v a="$on_program" -v b="$on_server" 'BEGIN { printf "%-18s %12.3f %12.3f %12.3f\n", "on", a, b, a + b }'
awk -v a="$off_program" -v b="$off_server" -v c="$on_program" -v d="$on_server" \
    'BEGIN { if (a + b > 0) printf "ratio on / off: %.1f\n", (c + d) / (a + b); else print "ratio on / off: n/a (off used no measurable time)" }'
echo "(share of one core over ${seconds} s each; goal: off under 0.5)"
