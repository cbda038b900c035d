#!/usr/bin/env bash
# Builds the release engine_start.gau twice from copies of this source tree in two different
# folders, a few seconds apart, with different dates and time zones, and fails unless the two
# files are byte-identical. Prints both SHA-256 sums and the size.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/es-repro.XXXXXX")"
trap 'rm -rf "$work"' EXIT

build() { # <copy folder> <build folder> <SOURCE_DATE_EPOCH> <TZ>
    local dir="$1" bin="$2"
    mkdir -p "$dir"
    tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$dir" -xf -
    (
        cd "$dir"
        export SOURCE_DATE_EPOCH="$3" TZ="$4"
        cmake --preset win32 -B "$bin" -DBUILD_TESTING=OFF >/dev/null
        cmake --build "$bin" --target engine_start >/dev/null
    )
}

# The first builds inside its copy, the second in a folder of its own beside a deeper copy.
a="$work/first/engine_start"
b="$work/second/a/longer/path/src"
build "$a" "$a/build/win32" 1000000000 UTC
sleep 2
build "$b" "$work/second/out" 1900000000 Pacific/Kiritimati

gau_a="$a/build/win32/bin/engine_start.gau"
gau_b="$work/second/out/bin/engine_start.gau"
sha256sum "$gau_a" "$gau_b" | sed "s|$work/||"
echo "size: $(stat -c %s "$gau_a") bytes"
if ! cmp "$gau_a" "$gau_b"; then
    echo "engine_start.gau differs between the two builds" >&2
    exit 1
fi
echo "identical"
