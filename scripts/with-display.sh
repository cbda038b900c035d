#!/usr/bin/env bash
# Runs a command with one virtual display for all the Windows programs it starts: one Xvfb for
# the whole run, stopped when the command ends.
set -euo pipefail
if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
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
        trap 'kill $xvfb_pid 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
        export DISPLAY=":$n"
        "$@"
        exit $?
    fi
done
echo "with-display: no free display for Xvfb" >&2
exit 1
