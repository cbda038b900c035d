#!/usr/bin/env bash
# Runs a command with one virtual display and one wine server for all the Windows programs it
# starts, both stopped when the command ends. (A wine server started per program costs seconds
# each under emulation.)
set -euo pipefail
source "$(dirname "$0")/env.sh"

with_wineserver() {
    # One persistent server, until -k, and wine's own services started once, now, with their
    # output away from ours: they outlive the program that starts them, and a test runner
    # waits for every holder of a test's output to end.
    wineserver -p 2>/dev/null || true
    es_wineboot >/dev/null 2>&1 </dev/null || true
    wineserver -p 2>/dev/null || true # again, where a hung wineboot took the first one with it
    local status=0
    "$@" || status=$?
    wineserver -k 2>/dev/null || true
    return $status
}

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
    with_wineserver "$@"
    exit $?
fi
for n in $(seq 90 130); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [[ -e /tmp/.X11-unix/X$n ]] && break
        sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null; then
        trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
        export DISPLAY=":$n"
        with_wineserver "$@"
        exit $?
    fi
done
echo "with-display: no free display for Xvfb" >&2
exit 1
