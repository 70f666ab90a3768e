#!/usr/bin/env bash
# Runs one Windows program under Wine for CTest: wine-run.sh --build BUILD_DIR PROGRAM [ARGS...]
set -euo pipefail
[ "$1" = "--build" ] || { echo "usage: $0 --build BUILD_DIR PROGRAM [ARGS...]" >&2; exit 2; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine-env.sh" "$2"
shift 2
# Tests always use the private display: the screen size and centre must be known.
wine_env_display
wine_env_prefix
wine_env_desktop
[ -n "${REPLIQO_WINE_SLOT:-}" ] || exec wine "$@"
# A slot is this test's own: its Wine server, services, desktop and display end with the test,
# so that a run holds only its running tests' environments in memory (about 75 MB each, which
# a hundred finished tests would otherwise keep until the run's end).
set +e
wine "$@"
status=$?
wine_env_stop_slot
exit $status
