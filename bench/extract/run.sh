#!/usr/bin/env bash
# Package installation (our staged extraction under Wine) beside Info-ZIP unzip extracting the
# same archives in the same run: median time of a few runs each, the time ratio, peak memory.
# Usage: bench/extract/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build/win32}" && pwd)"
runs="${2:-3}"
if ! log="$(cmake --build "$build" -j6 --target extract_bench 2>&1)"; then
  echo "$log" >&2
  echo "could not build extract_bench in $build" >&2
  exit 1
fi
bench="$(find "$build" -name extract_bench.exe -path '*bench*' | head -n1)"
data="$build/bench-extract"
mkdir -p "$data"
# name megabytes entries target: the main package into an empty folder and over an earlier
# copy of itself (an update over an installation), a quarter of it, and one large entry.
packages=("main 100 2000 empty" "main 100 2000 over" "quarter 25 500 empty" "single 100 1 empty")
for p in "${packages[@]}"; do
  read -r name mb n _ <<<"$p"
  [ -f "$data/$name.zip" ] || python3 "$root/bench/extract/make_package.py" "$data/$name.zip" "$mb" "$n"
done
source "$root/scripts/wine-env.sh" "$build"
wine_env_display
wine_env_prefix

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

printf '%-8s %5s %4s %7s %9s %10s %9s %9s %6s %10s %10s %10s %10s\n' package into MB entries ours_ms cleanup_ms wall_ms \
  unzip_ms ratio ratio_wall ours_base ours_peak unzip_peak
for p in "${packages[@]}"; do
  read -r name mb n into <<<"$p"
  zip="$data/$name.zip"
  ours=() cleanup=() wall=() theirs=() ours_base=() ours_peak=() theirs_peak=()
  for _ in $(seq 1 "$runs"); do
    rm -rf "$data/out-ours" "$data/out-unzip"
    mkdir -p "$data/out-ours" "$data/out-unzip"
    if [ "$into" = over ]; then
      unzip -q -o "$zip" -d "$data/out-ours"
      unzip -q -o "$zip" -d "$data/out-unzip"
    fi
    # Each timed run starts with nothing of the set-up (or of the run before) left for the
    # system to write back, which would otherwise fall on whichever run comes first.
    sync
    t0=$(date +%s%N)
    line="$(wine "$bench" "Z:${zip//\//\\}" "Z:${data//\//\\}\\out-ours" 2>/dev/null | tr -d '\r')"
    t1=$(date +%s%N)
    case "$line" in ok=1*) ;; *) echo "our extraction failed: $line" >&2; exit 1;; esac
    ours+=("$(sed -n 's/.* ms=\([0-9.]*\).*/\1/p' <<<"$line")")
    # What the new release's start does afterwards on a worker: outside the updater's process.
    settled="$(wine "$bench" --settle "Z:${data//\//\\}\\out-ours" 2>/dev/null | tr -d '\r')"
    case "$settled" in ok=1*) ;; *) echo "the staging folder was not removed: $settled" >&2; exit 1;; esac
    cleanup+=("$(sed -n 's/.* cleanup_ms=\([0-9.]*\).*/\1/p' <<<"$settled")")
    ours_base+=("$(sed -n 's/.* base_ws_kb=\([0-9]*\).*/\1/p' <<<"$line")")
    ours_peak+=("$(sed -n 's/.* peak_ws_kb=\([0-9]*\).*/\1/p' <<<"$line")")
    wall+=("$(( (t1 - t0) / 1000000 ))")
    sync
    stats="$( { /usr/bin/time -f '%e %M' unzip -q -o "$zip" -d "$data/out-unzip" ; } 2>&1 >/dev/null | tail -n1)"
    theirs+=("$(awk '{printf "%.1f", $1 * 1000}' <<<"$stats")")
    theirs_peak+=("$(awk '{print $2}' <<<"$stats")")
  done
  o=$(printf '%s\n' "${ours[@]}" | median)
  c=$(printf '%s\n' "${cleanup[@]}" | median)
  w=$(printf '%s\n' "${wall[@]}" | median)
  u=$(printf '%s\n' "${theirs[@]}" | median)
  ob=$(printf '%s\n' "${ours_base[@]}" | median)
  op=$(printf '%s\n' "${ours_peak[@]}" | median)
  up=$(printf '%s\n' "${theirs_peak[@]}" | median)
  awk -v n="$name" -v i="$into" -v mb="$mb" -v e="$n" -v o="$o" -v c="$c" -v w="$w" -v u="$u" -v ob="$ob" -v op="$op" \
    -v up="$up" 'BEGIN {
    printf "%-8s %5s %4s %7s %9.0f %10.0f %9.0f %9.0f %6.2f %10.2f %9.1fM %9.1fM %9.1fM\n", n, i, mb, e, o, c, w, u, o / u,
      w / u, ob / 1024, op / 1024, up / 1024 }'
  rm -rf "$data/out-ours" "$data/out-unzip"
done
echo "ratio = our extraction time / unzip time (goal: at most 1.5); ratio_wall includes starting Wine."
echo "ours_ms ends when the new files are in place and the replaced ones are handed over; wall_ms is the whole"
echo "process from Wine's start. cleanup_ms removes the replaced files afterwards, as the new release's start does"
echo "on a worker once its window is up (not in the updater's process, so in neither ratio)."
echo "ours_base/ours_peak: our process's working set under Wine before the extraction and its peak;"
echo "unzip_peak: unzip's maximum resident size."
