#!/usr/bin/env bash
# Sets up, builds both builds and runs every test. This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-engine-start}" WINEDEBUG=-all

for preset in native perf fuzz win32; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" 2>&1 | grep -vE '^\[|^-- ' || true
    cmake --build --preset "$preset" >/dev/null   # fails the run on a build error
done

status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Every preset's tests run, whatever an earlier one gave; the display serves the win32 ones.
scripts/with-display.sh bash -c '
    failed=0
    for preset in native perf fuzz win32; do
        ctest --preset "$preset" || failed=1
    done
    exit $failed
' 2>&1 | tee "$log" || status=1

# A short fuzzing round of every fuzz target on top (scripts/fuzz.sh 3600 for a long one).
scripts/fuzz.sh 15 || status=1

# One closing line for all four test runs.
awk '/tests passed, [0-9]+ tests failed out of/ { f += $4; t += $NF }
     END { printf "tests: %d passed, %d failed\n", t - f, f }' "$log"
exit $status
