#!/usr/bin/env bash
# Runs a Windows program under wine. Windows need a display: use the one in DISPLAY when a
# caller started an Xvfb for the whole run, else start a private one for this program alone.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"
if [ -n "${DISPLAY:-}" ]; then
    exec wine "$@"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" wine "$@"
