#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target in turn, bounded:
#   scripts/fuzz.sh            20 seconds each
#   scripts/fuzz.sh 3600       an hour each
#   scripts/fuzz.sh 1000000r   one million executions each
# Each target keeps its corpus in build/fuzz/corpus/<target> (later runs start from it) and
# writes what it finds to build/fuzz/findings/<target>/. Exits non-zero on the first finding.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
bound="${1:-20}"
if [[ "$bound" =~ ^([0-9]+)r$ ]]; then
    limit=(-runs="${BASH_REMATCH[1]}")
elif [[ "$bound" =~ ^[0-9]+$ ]]; then
    limit=(-max_total_time="$bound")
else
    echo "usage: scripts/fuzz.sh [seconds | <executions>r]" >&2
    exit 2
fi

cmake --preset fuzz >/dev/null
if ! log=$(cmake --build --preset fuzz 2>&1); then
    grep -vE '^\[|^-- ' <<<"$log" >&2 || true
    exit 1
fi

for source in fuzz/*_fuzz.cpp; do
    target=$(basename "$source" .cpp)
    corpus=build/fuzz/corpus/$target
    findings=build/fuzz/findings/$target
    seeds=()
    [[ -d fuzz/corpus/$target ]] && seeds=("fuzz/corpus/$target") # hand-written seeds, read only
    mkdir -p "$corpus" "$findings"
    echo "fuzz: $target (${limit[*]})"
    if ! build/fuzz/bin/"$target" "${limit[@]}" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"build/fuzz/$target.log" 2>&1; then
        tail -n 40 "build/fuzz/$target.log" >&2
        echo "fuzz: $target found a fault; the input is in $findings/" >&2
        exit 1
    fi
    grep -E '^stat::number_of_executed_units' "build/fuzz/$target.log" | sed 's/^/fuzz:   /'
done
