#!/usr/bin/env bash
# The route that scripts/env.sh takes from its probe's answer, with a stub in the probe's place:
# "x86_64" is native, any other machine emulated (qemu-user), no answer none; emulated turns
# LeakSanitizer's leak checks off (once, however often env.sh is sourced) and keeps the caller's
# other ASAN_OPTIONS; the other routes leave ASAN_OPTIONS as they found it. Reports every case
# that fails.
#
#   tests/check_route_probe.sh <scripts/env.sh>
set -u
env_sh=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
leaks_off=detect_leaks=0:quarantine_size_mb=16
failed=0

# answer: what the stub prints ("-" for nothing, and a failure); asan: the caller's ASAN_OPTIONS
# ("-" for none); then the route and ASAN_OPTIONS expected after sourcing env.sh twice.
check() {
    local answer=$1 asan=$2 route=$3 options=$4
    local prefix="$work/prefix-$((++n))"
    mkdir -p "$prefix"
    if [[ $answer == - ]]; then
        printf '#!/bin/sh\nexit 1\n' >"$prefix/.engine-start-i386-probe"
    else
        printf '#!/bin/sh\necho %s\n' "$answer" >"$prefix/.engine-start-i386-probe"
    fi
    chmod +x "$prefix/.engine-start-i386-probe"
    touch -d '+1 minute' "$prefix/.engine-start-i386-probe" # newer than env.sh: not built again
    local vars=(PATH="$PATH" HOME="$HOME" WINEPREFIX="$prefix") got
    [[ $asan == - ]] || vars+=(ASAN_OPTIONS="$asan")
    got=$(env -i "${vars[@]}" bash -c 'source "$1"; source "$1"; echo "$ES_ROUTE ${ASAN_OPTIONS--}"' \
        - "$env_sh")
    if [[ $got != "$route $options" ]]; then
        echo "probe answering '$answer', ASAN_OPTIONS '$asan': got '$got', expected '$route $options'"
        failed=1
    fi
}

n=0
check x86_64 - native -
check x86_64 verbosity=1 native verbosity=1
check i686 - emulated "$leaks_off"
check i686 verbosity=1 emulated "$leaks_off:verbosity=1"
check i386 - emulated "$leaks_off"
check aarch64 - emulated "$leaks_off"
check - - none -
check - verbosity=1 none verbosity=1
exit $failed
