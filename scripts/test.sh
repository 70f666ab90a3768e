#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the test suite under Wine.
#   scripts/test.sh           the whole suite
#   scripts/test.sh --quick   without the end-to-end tests (those labelled e2e)
# Further arguments go to ctest (for example -R NAME to run one test). The ten slowest tests are
# listed at the end; every test's output is in build/win32/Testing/Temporary/LastTest.log.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --quick) ctest_args+=(-LE e2e) ;;
    *) ctest_args+=("$arg") ;;
  esac
done
bash scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)"
source scripts/wine-env.sh build/win32
trap wine_env_stop EXIT
log="$(mktemp)"
started=$(date +%s)
set +e
ctest --test-dir build/win32 --output-on-failure -j "$(nproc)" "${ctest_args[@]}" | tee "$log"
status=${PIPESTATUS[0]}
set -e
echo
echo "The ten slowest tests (the whole run took $(( $(date +%s) - started )) s):"
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$log" | sort -rn | head -10 |
  awk '{ printf "  %8.1f s  %s\n", $1, $2 }'
rm -f "$log"
exit $status
