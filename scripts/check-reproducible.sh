#!/usr/bin/env bash
# Builds the release engine_start.gau, engine_setup.exe and engine_bench.exe (the programs of the
# release archive) twice from copies of this source tree in two different folders, a few seconds
# apart, with different dates and time zones, and fails unless each is byte-identical in both
# builds.
#
#   scripts/check-reproducible.sh            both builds made here, each from a copy
#   scripts/check-reproducible.sh BUILD      BUILD, a win32 build of this tree already made (the
#                                            tests' own), stands as the first
#
# Given BUILD, the first build is the one its bin/ holds: made in this tree's own folder, at
# another time, in the time zone and with the date of whoever built it; the second is made here
# as always, in another folder, date and time zone. Prints the SHA-256 sums and the sizes.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/es-repro.XXXXXX")"
trap 'rm -rf "$work"' EXIT
given="${1:-}"
jobs=$(nproc 2>/dev/null || echo 2)

build() { # <copy folder> <build folder> <SOURCE_DATE_EPOCH> <TZ>
    local dir="$1" bin="$2"
    mkdir -p "$dir"
    tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$dir" -xf -
    (
        cd "$dir"
        export SOURCE_DATE_EPOCH="$3" TZ="$4"
        cmake --preset win32 -B "$bin" -DBUILD_TESTING=OFF >/dev/null
        cmake --build "$bin" --target engine_start --parallel "$jobs" >/dev/null
    )
}

# The first builds inside its copy (or is the given build), the second in a folder of its own
# beside a deeper copy, with a date other than the first's.
if [[ -n $given ]]; then
    first="$(cd "$given" && pwd)/bin"
    epoch=1900000000
    [[ ${SOURCE_DATE_EPOCH:-} != "$epoch" ]] || epoch=1000000000
else
    a="$work/first/engine_start"
    build "$a" "$a/build/win32" 1000000000 UTC
    first="$a/build/win32/bin"
    epoch=1900000000
    sleep 2
fi
b="$work/second/a/longer/path/src"
build "$b" "$work/second/out" "$epoch" Pacific/Kiritimati

for file in engine_start.gau engine_setup.exe engine_bench.exe; do
    file_a="$first/$file"
    file_b="$work/second/out/bin/$file"
    sha256sum "$file_a" "$file_b" | sed "s|$work/||"
    echo "$file size: $(stat -c %s "$file_a") bytes"
    if ! cmp "$file_a" "$file_b"; then
        echo "$file differs between the two builds${given:+ (is $given up to date with the source?)}" >&2
        exit 1
    fi
done
echo "identical"
