#!/usr/bin/env bash
# Gives the build tree's Wine prefix a drive letter for a folder (made empty first), so that a
# test can choose what lies at the root of the program's current drive.
#   map_drive.sh BUILD_DIR LETTER FOLDER
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$1" letter="$2" folder="$3"
source "$here/scripts/wine-env.sh" "$build"
wine_env_display
wine_env_prefix
rm -rf "$folder"
mkdir -p "$folder"
ln -sfn "$folder" "$WINEPREFIX/dosdevices/$letter:"
