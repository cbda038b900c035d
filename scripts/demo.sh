#!/usr/bin/env bash
# The main job: a simulated four-engine aircraft on the bench, started by Ctrl+E typed as real
# keyboard input, through the real engine_start.gau loaded under wine. Prints the timeline and
# a summary, and writes the chart to out/chart.svg. Extra arguments go to the bench
# (scripts/demo.sh --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/env.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target engine_start >/dev/null
mkdir -p out
# Ctrl+E is typed for real (--keys typed): the display is one of our own, with no other program
# to type into. Wine writes CR LF; a dying X connection at the end is the display going away.
scripts/with-display.sh --own cmake/wine-run.sh build/win32/bin/engine_bench.exe \
    --command ctrl-e --keys typed --chart out/chart.svg "$@" 2>&1 |
    tr -d '\r' | sed '/^X connection to .* broken/d'
if [[ -f out/chart.svg ]]; then
    echo "Open $(pwd)/out/chart.svg in a browser to see the chart."
fi
