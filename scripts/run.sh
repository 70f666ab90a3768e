#!/usr/bin/env bash
# Installs what is missing, builds, installs the program folder and starts Repliqo under Wine.
# With no $DISPLAY a private Xvfb is used and a screenshot of the main window is saved.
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
trap wine_env_stop EXIT
# Xvfb has no window manager: Wine's virtual desktop draws the frames and captions.
wine explorer /desktop=Repliqo,1024x768 Repliqo.exe >/dev/null 2>&1 &
for _ in $(seq 1 60); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Repliqo"'; then sleep 3; break; fi
  sleep 1
done
shot="$here/build/repliqo-screenshot.png"
import -window root "$shot"
echo "run: main window screenshot saved to $shot"
echo "run: Repliqo is running on the private display $DISPLAY; press Enter to stop it."
read -r _ || true
