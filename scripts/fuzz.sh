#!/usr/bin/env bash
# Builds the fuzz targets (the 'fuzz' preset: clang, -m32, libFuzzer with ASan and UBSan) and
# runs every one of them, bounded: for FUZZ_SECONDS (default 60) each, or, with FUZZ_RUNS set,
# for that many executions in all. FUZZ_JOBS processes (default: one per processor) share the
# work and a corpus in build/fuzz/corpus/<target>, seeded from fuzz/corpus/<target>. Prints the
# executions of each target; any finding (a crash, a broken invariant, a leak) fails the run and
# leaves its input in build/fuzz/ beside the logs.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

jobs=${FUZZ_JOBS:-$(nproc)}
if [[ -n "${FUZZ_RUNS:-}" ]]; then
    limit=(-runs=$(((FUZZ_RUNS + jobs - 1) / jobs)))
else
    limit=(-max_total_time="${FUZZ_SECONDS:-60}")
fi

status=0
for program in build/fuzz/bin/*_fuzz; do
    name=$(basename "$program")
    corpus=build/fuzz/corpus/$name
    logs=build/fuzz/logs/$name
    mkdir -p "$corpus" fuzz/corpus/"$name"
    rm -rf "$logs"
    mkdir -p "$logs"
    start=$(date +%s)
    pids=()
    for j in $(seq "$jobs"); do
        "$program" "${limit[@]}" -seed="$j" -max_len=4096 -print_final_stats=1 \
            -artifact_prefix=build/fuzz/"$name"- "$corpus" fuzz/corpus/"$name" \
            >"$logs/$j.log" 2>&1 &
        pids+=($!)
    done
    failed=0
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
    runs=$(awk '/^stat::number_of_executed_units/ {s += $2} END {print s + 0}' "$logs"/*.log)
    echo "$name: $runs executions in $jobs processes, $(($(date +%s) - start)) s"
    if ((failed)); then
        echo "$name: FINDING; logs in $logs" >&2
        grep -h -A20 -E '^==[0-9]+==ERROR|module_fuzz:|deadly signal' "$logs"/*.log | head -60 >&2
        status=1
    fi
done
exit $status
