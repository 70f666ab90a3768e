# Sourced by the scripts that run our Windows binaries: a private 32-bit Wine prefix and
# display under one build tree, a Chinese locale (code page 936) and no installer prompts.
# Usage: source scripts/wine-env.sh BUILD_DIR
#
# Other systems than the users' usual one, each in a prefix of its own (with its own Wine
# server, so tests of different systems may run side by side):
#   REPLIQO_WINE_LANG  the Unix locale Wine takes its code page from (default zh_CN.UTF-8,
#                      code page 936; en_US.UTF-8 gives 1252)
#   REPLIQO_WINE_DPI   the screen's dots per inch (LogPixels; default 96)
#   REPLIQO_WINE_SCREEN the screen's size in pixels, WIDTHxHEIGHT (default 1024x768); each
#                      size is a display of its own, shared by the prefixes that ask for it
wine_build_dir="$(cd "$1" && pwd)"
wine_lang="${REPLIQO_WINE_LANG:-zh_CN.UTF-8}"
wine_dpi="${REPLIQO_WINE_DPI:-96}"
wine_screen="${REPLIQO_WINE_SCREEN:-1024x768}"
case "$wine_screen" in
  [1-9]*x[1-9]*) ;;
  *) echo "wine-env: REPLIQO_WINE_SCREEN must be WIDTHxHEIGHT, not '$wine_screen'" >&2; return 2 ;;
esac
wine_prefix_name=wineprefix
[ "$wine_lang" = zh_CN.UTF-8 ] || wine_prefix_name="$wine_prefix_name-${wine_lang%%.*}"
[ "$wine_dpi" = 96 ] || wine_prefix_name="$wine_prefix_name-dpi$wine_dpi"
export WINEPREFIX="$wine_build_dir/$wine_prefix_name"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export LANG="$wine_lang" LC_ALL="$wine_lang"
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

# Starts (once per build tree and screen size) a private Xvfb and sets DISPLAY to it.
wine_env_display() {
  local name=xvfb
  [ "$wine_screen" = 1024x768 ] || name="xvfb-$wine_screen"
  local state="$wine_build_dir/$name.display" pidf="$wine_build_dir/$name.pid"
  exec 8>"$wine_build_dir/$name.lock"
  flock 8
  if [ -f "$pidf" ] && kill -0 "$(cat "$pidf")" 2>/dev/null && [ -s "$state" ]; then
    :
  else
    local fifo; fifo="$(mktemp -u)"; mkfifo "$fifo"
    Xvfb -displayfd 9 -screen 0 "${wine_screen}x24" -nolisten tcp -ac 9>"$fifo" 8>&- >/dev/null 2>&1 &
    echo $! >"$pidf"
    local n; read -r n <"$fifo"; rm -f "$fifo"
    echo ":$n" >"$state"
  fi
  flock -u 8; exec 8>&-
  export DISPLAY="$(cat "$state")"
}

# Creates the prefix once and keeps one wineserver for the whole run.
wine_env_prefix() {
  exec 7>"$WINEPREFIX.lock"
  flock 7
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i 7>&- >/dev/null 2>&1 || true
    timeout 120 wineserver -w 7>&- || true
  fi
  # Wine reads the screen's DPI from both places, depending on its version.
  if [ ! -f "$WINEPREFIX/.repliqo-dpi-$wine_dpi" ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$wine_dpi" /f </dev/null >/dev/null 2>&1 7>&- &&
      wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$wine_dpi" /f </dev/null >/dev/null 2>&1 7>&- &&
      rm -f "$WINEPREFIX"/.repliqo-dpi-* &&
      touch "$WINEPREFIX/.repliqo-dpi-$wine_dpi" || true
  fi
  # Without a window manager, Wine waits about 2 s on every window it hands to one: let it
  # manage its windows itself.
  if [ ! -f "$WINEPREFIX/.repliqo-unmanaged" ]; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 7>&- &&
      touch "$WINEPREFIX/.repliqo-unmanaged" || true
  fi
  # Wine's own services must not inherit the caller's output pipes (CTest would wait for
  # them to close): start the server and the services here, detached from stdout and stderr.
  wineserver -p </dev/null >/dev/null 2>&1 7>&- || true
  wine cmd /c exit </dev/null >/dev/null 2>&1 7>&- || true
  flock -u 7; exec 7>&-
}

# Keeps the prefix's desktop open (once per prefix) with tests/support/wine_desktop_keeper.cpp.
# Wine starts the desktop's explorer.exe from the first program that needs a window and gives
# it that program's standard error; the explorer lives until a second after the last program
# has left the desktop. Started from a test, it would hold that test's CTest output pipe, and
# CTest would count the test as running until the whole parallel run had gone quiet.
wine_env_desktop() {
  local keeper="$wine_build_dir/wine_desktop_keeper.exe" pidf="$WINEPREFIX.keeper.pid"
  [ -f "$keeper" ] || return 0
  exec 7>"$WINEPREFIX.lock"
  flock 7
  local pid; pid="$(cat "$pidf" 2>/dev/null || true)"
  if [ -z "$pid" ] || ! grep -qs wine_desktop_keeper "/proc/$pid/cmdline"; then
    local fifo ready=""; fifo="$(mktemp -u)"; mkfifo "$fifo"
    # Detached like a service: its own session, none of the caller's descriptors (CTest's
    # log, pipes) beyond the three standard ones, and not the calling test's folder.
    ( cd "$wine_build_dir"; exec </dev/null >"$fifo" 2>/dev/null
      for fd in /proc/$BASHPID/fd/*; do fd="${fd##*/}"; [ "$fd" -gt 2 ] && exec {fd}>&-; done
      exec setsid wine "$keeper" ) &
    echo $! >"$pidf"
    read -r -t 60 ready <"$fifo" || true
    rm -f "$fifo"
    [ "$ready" = ready ] || echo "wine-env: the desktop keeper did not start" >&2
  fi
  flock -u 7; exec 7>&-
}

# Stops what wine_env_display, wine_env_prefix and wine_env_desktop started, in every prefix
# of the build tree.
wine_env_stop() {
  local prefix
  for prefix in "$wine_build_dir"/wineprefix*/; do
    [ -f "$prefix/system.reg" ] && WINEPREFIX="${prefix%/}" wineserver -k >/dev/null 2>&1 || true
  done
  rm -f "$wine_build_dir"/wineprefix*.keeper.pid
  local pidf
  for pidf in "$wine_build_dir"/xvfb*.pid; do
    [ -f "$pidf" ] || continue
    kill "$(cat "$pidf")" 2>/dev/null || true
    rm -f "$pidf" "${pidf%.pid}.display"
  done
}
