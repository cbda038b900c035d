#!/usr/bin/env bash
# Builds the release engine_start.gau, engine_setup.exe and engine_bench.exe (the programs of the
# release archive) twice from copies of this source tree in two different folders, a few seconds
# apart, with different dates and time zones, and fails unless each is byte-identical in both
# builds.
# Prints the SHA-256 sums and the sizes.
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

for file in engine_start.gau engine_setup.exe engine_bench.exe; do
    file_a="$a/build/win32/bin/$file"
    file_b="$work/second/out/bin/$file"
    sha256sum "$file_a" "$file_b" | sed "s|$work/||"
    echo "$file size: $(stat -c %s "$file_a") bytes"
    if ! cmp "$file_a" "$file_b"; then
        echo "$file differs between the two builds" >&2
        exit 1
    fi
done
echo "identical"
