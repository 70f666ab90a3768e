# Sourced by the scripts that run our Windows binaries: a private 32-bit Wine prefix and
# display under one build tree, a Chinese locale (code page 936) and no installer prompts.
# Usage: source scripts/wine-env.sh BUILD_DIR
#
# Other systems than the users' usual one, each in a prefix of its own (with its own Wine
# server, so tests of different systems may run side by side):
#   REPLIQO_WINE_SYSTEM a system of scripts/wine-systems.txt (cp1252, cp949, cp932, cp65001,
#                      ...), which names its locale (scripts/setup.sh makes each)
#   REPLIQO_WINE_LANG  else the Unix locale Wine takes its code page from (default
#                      zh_CN.UTF-8, code page 936; en_US.UTF-8 gives 1252)
#   REPLIQO_WINE_DPI   the screen's dots per inch (LogPixels; default 96)
#   REPLIQO_WINE_SLOT  a name of the caller's own (a test's): a prefix and a display of its own,
#                      cloned from the system's template prefix, so that tests that use the
#                      screen, the focus or the foreground run side by side
#   REPLIQO_WINE_SCREEN  the private display's size, WIDTHxHEIGHT (default 1024x768)
#   REPLIQO_WINE_DRIVES  extra drive letters for tests, "r=/some/folder;s=/other": each folder
#                      is made empty and mapped at every start
wine_build_dir="$(cd "$1" && pwd)"
if [ -n "${REPLIQO_WINE_SYSTEM:-}" ]; then
  REPLIQO_WINE_LANG="$(awk -v s="$REPLIQO_WINE_SYSTEM" '$1 == s { print $2 }' \
    "$(dirname "${BASH_SOURCE[0]}")/wine-systems.txt")"
  [ -n "$REPLIQO_WINE_LANG" ] || echo "wine-env: no system $REPLIQO_WINE_SYSTEM in wine-systems.txt" >&2
fi
wine_lang="${REPLIQO_WINE_LANG:-zh_CN.UTF-8}"
wine_dpi="${REPLIQO_WINE_DPI:-96}"
wine_screen="${REPLIQO_WINE_SCREEN:-1024x768}"
wine_prefix_name=wineprefix
[ "$wine_lang" = zh_CN.UTF-8 ] || wine_prefix_name="$wine_prefix_name-${wine_lang%%.*}"
[ "$wine_dpi" = 96 ] || wine_prefix_name="$wine_prefix_name-dpi$wine_dpi"
# Every prefix of a system is a copy of its template, set up once (see wine_env_template).
wine_template="$wine_build_dir/templates/$wine_prefix_name"
# A slot's display state lives beside its prefix; without a slot, one display for the build tree.
if [ -n "${REPLIQO_WINE_SLOT:-}" ]; then
  wine_slot_dir="$wine_build_dir/slots/${REPLIQO_WINE_SLOT//[^A-Za-z0-9._-]/_}"
  export WINEPREFIX="$wine_slot_dir/prefix"
  wine_display_dir="$wine_slot_dir"
else
  export WINEPREFIX="$wine_build_dir/$wine_prefix_name"
  # A screen of another size is another display.
  wine_display_dir="$wine_build_dir"
  [ "$wine_screen" = 1024x768 ] || wine_display_dir="$wine_build_dir/screens/$wine_screen"
fi
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export LANG="$wine_lang" LC_ALL="$wine_lang"
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

# Starts (once per build tree, or once per slot) a private Xvfb and sets DISPLAY to it.
wine_env_display() {
  mkdir -p "$wine_display_dir"
  local state="$wine_display_dir/xvfb.display" pidf="$wine_display_dir/xvfb.pid"
  exec 8>"$wine_display_dir/xvfb.lock"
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

# The system's settings, made once in its template: the screen's DPI, Wine's own window
# management. Runs with the template's own Wine server.
wine_env_configure_template() {
  # Wine reads the screen's DPI from both places, depending on its version.
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$wine_dpi" /f </dev/null >/dev/null 2>&1
  wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$wine_dpi" /f </dev/null >/dev/null 2>&1
  # A prefix of another code page draws Chinese with the fonts Windows links to the UI fonts
  # (SimSun, Microsoft YaHei, ...), which Wine does not have: link the UI fonts Wine picks to
  # the Chinese font this machine has (fonts-wqy-microhei), as Windows links them to its own.
  # (The users' usual system has its fallback already.)
  if [ "$wine_lang" != zh_CN.UTF-8 ]; then
    local face
    for face in Tahoma "Microsoft Sans Serif" "MS Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI" \
                Arial "Lucida Sans Unicode" "MS UI Gothic" "MS Gothic" SimSun PMingLiU MingLiU Gulim; do
      wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
        /t REG_MULTI_SZ /d 'WQY-MICROHEI.TTC,WenQuanYi Micro Hei' /f </dev/null >/dev/null 2>&1
    done
  fi
  # Without a window manager, Wine waits about 2 s on every window it hands to one: let it
  # manage its windows itself.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  # A program that crashes under a test must fail at once: Wine's debugger then prints the
  # backtrace and ends the process instead of waiting on its crash dialog for ever (which kept
  # the test's output open until CTest's time-out).
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
  # Wine draws the caption buttons with its Marlett font (Debian's fonts-wine), which this Wine
  # does not look for in the package's folder: without a copy in the prefix they draw as the
  # letters "0 1 r".
  if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
}

# Makes the system's template prefix once: booted, configured, and its Wine server ended, so
# that every byte of the registry is on disk before the template is copied.
# A template made by an older wine_env_configure_template is made again, and so are its copies.
wine_env_template_id() { declare -f wine_env_configure_template | md5sum | cut -c1-16; }
wine_env_template() {
  mkdir -p "$wine_build_dir/templates"
  exec 6>"$wine_template.lock"
  flock 6
  if [ "$(cat "$wine_template/.repliqo-template" 2>/dev/null)" != "$(wine_env_template_id)" ]; then
    rm -rf "$wine_template"
    ( export WINEPREFIX="$wine_template"
      wineboot -i 6>&- >/dev/null 2>&1 || true
      wine_env_configure_template 6>&-
      timeout 120 wineserver -w 6>&- || true )
    [ -f "$wine_template/system.reg" ] && wine_env_template_id >"$wine_template/.repliqo-template"
  fi
  flock -u 6; exec 6>&-
}

# Copies the template into $WINEPREFIX: the system's libraries as hard links (Wine only reads
# them), everything else (registry, user folders) as copies of its own.
wine_env_clone() {
  local from="$wine_template" to="$WINEPREFIX"
  [ -f "$to/system.reg" ] && wineserver -k >/dev/null 2>&1 </dev/null || true
  rm -rf "$to"
  mkdir -p "$to"
  ( cd "$from" && find . -mindepth 1 -maxdepth 1 ! -name drive_c -exec cp -a {} "$to/" \; )
  mkdir -p "$to/drive_c"
  ( cd "$from/drive_c" && find . -mindepth 1 -maxdepth 1 ! -name windows -exec cp -a {} "$to/drive_c/" \; )
  mkdir -p "$to/drive_c/windows"
  ( cd "$from/drive_c/windows" && find . -mindepth 1 -maxdepth 1 ! -name system32 -exec cp -a {} "$to/drive_c/windows/" \; )
  cp -al "$from/drive_c/windows/system32" "$to/drive_c/windows/system32"
  mv "$to/.repliqo-template" "$to/.repliqo-ready"
}

# Creates the prefix once (a copy of the system's template) and keeps one wineserver for the
# whole run.
wine_env_prefix() {
  wine_env_template
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 7>"$WINEPREFIX.lock"
  flock 7
  [ "$(cat "$WINEPREFIX/.repliqo-ready" 2>/dev/null)" = "$(wine_env_template_id)" ] || wine_env_clone 7>&-
  local drive
  for drive in ${REPLIQO_WINE_DRIVES:+${REPLIQO_WINE_DRIVES//;/ }}; do
    rm -rf "${drive#*=}"
    mkdir -p "${drive#*=}"
    ln -sfn "${drive#*=}" "$WINEPREFIX/dosdevices/${drive%%=*}:"
  done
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

# Stops what wine_env_display, wine_env_prefix and wine_env_desktop started for this slot.
wine_env_stop_slot() {
  [ -n "${REPLIQO_WINE_SLOT:-}" ] || return 0
  [ -f "$WINEPREFIX/system.reg" ] && wineserver -k >/dev/null 2>&1 </dev/null || true
  rm -f "$WINEPREFIX.keeper.pid"
  local pidf="$wine_display_dir/xvfb.pid"
  if [ -f "$pidf" ]; then
    kill "$(cat "$pidf")" 2>/dev/null || true
    rm -f "$pidf" "$wine_display_dir/xvfb.display"
  fi
}

# Stops what wine_env_display, wine_env_prefix and wine_env_desktop started, in every prefix
# and slot of the build tree.
wine_env_stop() {
  local prefix pidf
  for prefix in "$wine_build_dir"/wineprefix*/ "$wine_build_dir"/slots/*/prefix/; do
    [ -f "$prefix/system.reg" ] && WINEPREFIX="${prefix%/}" wineserver -k >/dev/null 2>&1 || true
  done
  rm -f "$wine_build_dir"/wineprefix*.keeper.pid "$wine_build_dir"/slots/*/prefix.keeper.pid
  for pidf in "$wine_build_dir/xvfb.pid" "$wine_build_dir"/screens/*/xvfb.pid "$wine_build_dir"/slots/*/xvfb.pid; do
    [ -f "$pidf" ] || continue
    kill "$(cat "$pidf")" 2>/dev/null || true
    rm -f "$pidf" "${pidf%.pid}.display"
  done
}
