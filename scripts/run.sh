#!/usr/bin/env bash
# Installs what is missing, builds, installs the program folder and starts Repliqo under Wine.
# With no $DISPLAY a private Xvfb is used: the script waits until the main window is shown
# (REPLIQO_RUN_WAIT seconds at most, 60 by default), saves a screenshot of that window and
# keeps the program running until Enter is pressed; it fails with a message when no main
# window comes.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)"
app="$here/build/app"
cmake --install build/win32 --prefix "$app" >/dev/null
source scripts/wine-env.sh build/win32
cd "$app"
if [ -n "${DISPLAY:-}" ]; then
  wine_env_prefix
  echo "run: starting $app/Repliqo.exe on $DISPLAY"
  exec wine Repliqo.exe
fi
wine_env_display
wine_env_prefix
program=
stop() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  wine_env_stop
}
trap stop EXIT
# Xvfb has no window manager: Wine's virtual desktop draws the frames and captions.
wine explorer /desktop=Repliqo,1024x768 Repliqo.exe >/dev/null 2>&1 &
program=$!
shot="$here/build/repliqo-screenshot.png"
bmp="$here/build/repliqo-screenshot.bmp"
rm -f "$shot" "$bmp" "$bmp.part"
waited=$SECONDS
wait_s="${REPLIQO_RUN_WAIT:-60}"
# The helper looks for the main window on the program's desktop, so it joins that desktop too;
# it saves the window once shown and drawn.
wine explorer /desktop=Repliqo,1024x768 "$here/build/win32/testbin/await_window.exe" "$wait_s" \
  "Z:${bmp//\//\\}" >/dev/null 2>&1 &
while [ ! -s "$bmp" ] && [ $((SECONDS - waited)) -le $((wait_s + 5)) ]; do sleep 0.2; done
if [ ! -s "$bmp" ]; then
  echo "run: Repliqo's main window did not come within $wait_s s (REPLIQO_RUN_WAIT); nothing saved" >&2
  exit 1
fi
convert "$bmp" "$shot" && rm -f "$bmp"
echo "run: main window up after $((SECONDS - waited)) s; its screenshot is $shot"
echo "run: Repliqo is running on the private display $DISPLAY; press Enter to stop it."
read -r _ || true
