#!/usr/bin/env bash
# Gives the build tree's Wine prefixes a drive letter for a folder (made empty first), so that
# a test can choose what lies at the root of the program's current drive.
#   map_drive.sh BUILD_DIR LETTER FOLDER [LANG ...]
# LANG: the locales of the prefixes besides the default one (see scripts/wine-env.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$1" letter="$2" folder="$3"
shift 3
rm -rf "$folder"
mkdir -p "$folder"
for lang in "" "$@"; do
  (
    if [ -n "$lang" ]; then export REPLIQO_WINE_LANG="$lang"; fi
    source "$here/scripts/wine-env.sh" "$build"
    wine_env_display
    wine_env_prefix
    ln -sfn "$folder" "$WINEPREFIX/dosdevices/$letter:"
  )
done
