# CPU-time sampling of Wine processes, sourced by the benchmark scripts after wine-env.sh.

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
