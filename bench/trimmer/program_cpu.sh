# CPU share of an installed program under Wine, sourced by the trimmer benchmarks after
# scripts/wine-env.sh and bench/wine_cpu.sh. Needs $program (an installed program folder) and
# $seconds (the length of a sample).

hz="$(getconf CLK_TCK)"
section="$(printf '系统配置' | iconv -f UTF-8 -t GBK)"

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

# "program% server%" of the ticks counted between two samples over $seconds.
share_of() {
  awk -v p="$1" -v s="$2" -v hz="$hz" -v t="$seconds" \
      'BEGIN { printf "%.3f %.3f\n", 100 * p / (hz * t), 100 * s / (hz * t) }'
}

# Prints "program% server%" for one run of a copy of the program with the given settings
# (KEY=VALUE ...), sampled once its main window is up and start-up has settled.
measure_program() {
  local work pid server i p0 p1 s0 s1 pair
  work="$(mktemp -d)"
  cp -r "$program"/. "$work"/
  for pair in "$@"; do set_value "$work" "${pair%%=*}" "${pair#*=}"; done
  (cd "$work" && exec wine Repliqo.exe </dev/null >/dev/null 2>&1) &
  pid=$!
  for i in $(seq 1 120); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Repliqo(' && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  if ! xwininfo -root -tree 2>/dev/null | grep -q '"Repliqo('; then
    echo "warning: no main window seen ($*)" >&2
  fi
  sleep 3  # let start-up work settle before sampling
  server="$(wineserver_pid)"
  p0="$(cpu_ticks "$pid")"; s0="$(cpu_ticks "$server")"
  sleep "$seconds"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "warning: the program ended during the sample ($*)" >&2
  fi
  p1="$(cpu_ticks "$pid" 2>/dev/null || echo "$p0")"; s1="$(cpu_ticks "$server")"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$work"
  share_of $((p1 - p0)) $((s1 - s0))
}
