#!/usr/bin/env bash
# Runs a Windows program under wine. Windows need a display: use the one in DISPLAY when a
# caller started an Xvfb for the whole run, else start a private one for this program alone.
# A program that ends with a status other than 0 is named on stderr with it, so that a test
# judged by its output (a GoogleTest program's summary) still fails when the program did.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/env.sh"
status=0
if [ -n "${DISPLAY:-}" ]; then
    wine "$@" || status=$?
else
    xvfb-run -a -s "-screen 0 1024x768x24" wine "$@" || status=$?
fi
[ $status -eq 0 ] || echo "wine-run: ${1##*/} ended with status $status" >&2
exit $status
