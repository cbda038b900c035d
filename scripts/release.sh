#!/usr/bin/env bash
# Builds the release: sets up what it needs, builds the win32 module and the bench, and writes
# out/release/engine_start-<version>.zip with engine_start-<version>.zip.sha256 beside it.
# The chart inside comes from a bench run under wine.
#
#   scripts/release.sh [<build option>...]
#
# Every argument goes to the build (cmake --build), e.g. -j4 or --verbose.
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
-h | --help | /?)
    sed -n '2,8p' "$0" | cut -c3-
    exit 0
    ;;
esac
scripts/setup.sh
source scripts/env.sh
cmake --preset win32 >/dev/null
if ! log=$(cmake --build --preset win32 --target release "$@" 2>&1); then
    echo "$log" >&2
    exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/win32/CMakeCache.txt)
cd out/release
echo "$(pwd)/engine_start-$version.zip"
echo "$(pwd)/engine_start-$version.zip.sha256"
sha256sum -c "engine_start-$version.zip.sha256"
