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
scripts/with-display.sh bash -c '
    set -e
    ctest --preset native
    ctest --preset perf
    ctest --preset fuzz
    ctest --preset win32
' || status=$?

# A short fuzzing round of every fuzz target on top (scripts/fuzz.sh 3600 for a long one).
scripts/fuzz.sh 15 || status=$?
exit $status
