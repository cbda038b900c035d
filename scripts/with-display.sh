#!/usr/bin/env bash
# Runs a command with one virtual display and one wine server for all the Windows programs it
# starts, both stopped when the command ends. (A wine server started per program costs seconds
# each under emulation.)
#
#   scripts/with-display.sh [--own] <command>...
#
# --own: a display and a wine server of the command's own, even where DISPLAY names one: a new
# Xvfb, and a copy of the wine prefix (a wine server serves one prefix), removed afterwards. Its
# windows and keys then meet no other program's, so that it runs beside any other.
set -euo pipefail
source "$(dirname "$0")/env.sh"

own=0
if [[ ${1:-} == --own ]]; then
    own=1
    shift
fi

cleanup=()
run_cleanup() {
    local c
    for c in "${cleanup[@]}"; do
        eval "$c"
    done
}
trap run_cleanup EXIT

with_wineserver() {
    # One persistent server, until -k, and wine's own services started once, now, with their
    # output away from ours: they outlive the program that starts them, and a test runner
    # waits for every holder of a test's output to end.
    # (Their output, a crash under qemu among it, goes to ES_WINE_SERVICES_LOG.)
    export ES_WINE_SERVICES_LOG=$WINEPREFIX/.engine-start-services.log
    wineserver -p 2>/dev/null || true
    es_wineboot >"$ES_WINE_SERVICES_LOG" 2>&1 </dev/null || true
    wineserver -p 2>/dev/null || true # again, where a hung wineboot took the first one with it
    local status=0
    "$@" || status=$?
    wineserver -k 2>/dev/null || true
    return $status
}

if ((own)); then
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/es-wine.XXXXXX")
    cleanup+=("rm -rf '$prefix'")
    cp -a "$WINEPREFIX/." "$prefix/"
    export WINEPREFIX=$prefix
elif [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
    with_wineserver "$@"
    exit $?
fi

# Xvfb takes the first free display number itself and writes it down once it accepts
# connections: two runs started at the same moment never share one.
number_file=$(mktemp)
cleanup+=("rm -f '$number_file'")
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
cleanup=("kill $xvfb_pid 2>/dev/null || true" "${cleanup[@]}")
for _ in $(seq 600); do # its socket, or its end
    [[ -s $number_file ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
number=$(tr -dc 0-9 <"$number_file")
if [[ -z $number ]] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-display: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$number"
status=0
with_wineserver "$@" || status=$?
exit $status
