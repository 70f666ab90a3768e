#!/usr/bin/env bash
# Start-up on generated thesauri of 1,000, 20,000 and 100,000 entries, beside its floor under
# the same Wine in the same run: a bare program that reads the same thesaurus, takes out its
# keywords, fills a list box and shows its window (bench/startup/bare_window.cpp), and the same
# bare program with the program's manifest (the version 6 common controls, whose list box the
# program fills, and its DPI awareness: "floor+m"). Figures are medians of alternated runs: the
# time to a visible window, the time to its first answer, and the idle private memory; then the
# cost of 1,000 more entries.
# usage: bench/startup/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build/win32}" && pwd)"
runs="${2:-7}"
cmake --build "$build" --target Repliqo bench_bare_window bench_bare_window_manifest bench_launch bench_write_thesaurus >/dev/null
app="$build/bench-startup-app"
rm -rf "$app"
cmake --install "$build" --prefix "$app" >/dev/null
mkdir -p "$app/data"
# No update server in the benchmark: the check must not wait for the network.
source "$root/scripts/wine-env.sh" "$build"
wine_env_display
wine_env_prefix
trap 'rm -rf "$app"' EXIT
win() { winepath -w "$1" 2>/dev/null; }
launch="$build/bench/startup/bench_launch.exe"
bare_exe="$build/bench/startup/bench_bare_window.exe"
manifest_exe="$build/bench/startup/bench_bare_window_manifest.exe"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }
# Private (anonymous resident) memory of the idle process, read from Linux: Wine does not
# fill in the private-usage counter.
# The process is found by its own full path: other benchmarks on the machine run programs of
# the same names from their own folders.
idle_private_kb() {  # program
  local exe
  exe="$(win "$1")"
  wine "$launch" "$exe" "$(win "$app")" 6000 >/dev/null &
  local launcher=$! pid="" kb=0
  sleep 4
  pid=$(pgrep -f "^$(printf '%s' "$exe" | sed 's/[][\\.*^$(){}+?|]/\\&/g')\$" | head -n1 || true)
  [ -n "$pid" ] && kb=$(awk '/^RssAnon:/ {print $2}' "/proc/$pid/status")
  wait "$launcher" || true
  echo "${kb:-0}"
}
printf '%-8s %-34s %10s %10s %7s %10s %7s\n' entries figure Repliqo floor ratio floor+m ratio
declare -A answer_ms floor_ms manifest_ms
for entries in 1000 20000 100000; do
  wine "$build/bench/startup/bench_write_thesaurus.exe" "$entries" "$(win "$app/data/Thesaurus.db")"
  : >"$app/visible.r"; : >"$app/answer.r"; : >"$app/visible.f"; : >"$app/answer.f"; : >"$app/visible.m"; : >"$app/answer.m"
  for _ in $(seq 1 "$runs"); do  # alternated, so that a busy moment weighs on both
    wine "$launch" "$(win "$app/Repliqo.exe")" "$(win "$app")" 0 | awk -v v="$app/visible.r" -v a="$app/answer.r" \
      '{print $1 >> v; print $2 >> a}'
    wine "$launch" "$(win "$bare_exe")" "$(win "$app")" 0 | awk -v v="$app/visible.f" -v a="$app/answer.f" \
      '{print $1 >> v; print $2 >> a}'
    wine "$launch" "$(win "$manifest_exe")" "$(win "$app")" 0 | awk -v v="$app/visible.m" -v a="$app/answer.m" \
      '{print $1 >> v; print $2 >> a}'
  done
  vr=$(median <"$app/visible.r"); ar=$(median <"$app/answer.r")
  vf=$(median <"$app/visible.f"); af=$(median <"$app/answer.f")
  vm=$(median <"$app/visible.m"); am=$(median <"$app/answer.m")
  answer_ms[$entries]=$ar; floor_ms[$entries]=$af; manifest_ms[$entries]=$am
  printf '%-8s %-34s %10s %10s %7s %10s %7s\n' "$entries" "to a visible window (ms)" "$vr" "$vf" "$(ratio "$vr" "$vf")" \
    "$vm" "$(ratio "$vr" "$vm")"
  printf '%-8s %-34s %10s %10s %7s %10s %7s\n' "$entries" "to a filled, answering window (ms)" "$ar" "$af" "$(ratio "$ar" "$af")" \
    "$am" "$(ratio "$ar" "$am")"
  gap() { awk -v a="$1" -v v="$2" 'BEGIN {printf "%.1f", a - v}'; }
  printf '%-8s %-34s %10s %10s %7s %10s\n' "$entries" "visible but not answering (ms)" \
    "$(gap "$ar" "$vr")" "$(gap "$af" "$vf")" "" "$(gap "$am" "$vm")"
  if [ "$entries" = 1000 ] || [ "$entries" = 100000 ]; then
    mr=$(idle_private_kb "$app/Repliqo.exe")
    mf=$(idle_private_kb "$bare_exe")
    printf '%-8s %-34s %10s %10s %7s\n' "$entries" "idle private memory (MB)" \
      "$(awk -v m="$mr" 'BEGIN {printf "%.1f", m / 1024}')" "$(awk -v m="$mf" 'BEGIN {printf "%.1f", m / 1024}')" \
      "$(ratio "$mr" "$mf")"
  fi
done
per_k() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b - a) / 99}'; }
printf 'cost of 1,000 more entries (1k to 100k): Repliqo %s ms, floor %s ms, floor+m %s ms\n' \
  "$(per_k "${answer_ms[1000]}" "${answer_ms[100000]}")" "$(per_k "${floor_ms[1000]}" "${floor_ms[100000]}")" \
  "$(per_k "${manifest_ms[1000]}" "${manifest_ms[100000]}")"
echo "goals: a filled, answering window within 1.2 times the floor at 100,000 entries; nothing visible" \
     "and unanswering; idle private memory at 100,000 entries within 1.3 times the floor's"
