#!/usr/bin/env bash
# Sets up, builds the real .gau and shows what it is. (The bench start comes with the bench.)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target engine_start >/dev/null
i686-w64-mingw32-objdump -p build/win32/bin/engine_start.gau | grep -E 'file format|DLL Name|\] (ImportTable|Linkage)'
