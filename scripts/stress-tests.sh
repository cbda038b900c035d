#!/usr/bin/env bash
# Runs every test of both builds again and again on a few cores that are kept busy meanwhile,
# and prints each test that failed at least once, with how it failed: what a busy CI machine
# does to the suite, found before it fails a good change.
#
#   scripts/stress-tests.sh [--cores N] [--runs R] [--loops L] [--no-build]
#
#   --cores N   the tests, and the load, on the first N cores only (default 2)
#   --runs R    the whole suite R times (default 5)
#   --loops L   L busy loops per core beside the tests (default 2)
#   --no-build  no parallel build beside the tests (by default one builds the native preset
#               from clean again and again, on the same cores)
#
# It builds first (as scripts/test.sh does), then loads the cores, then runs the suite. Every run
# is kept in build/stress/run-<n>.log. It runs on whichever route this machine takes (see
# docs/emulated-route.md: `scripts/setup.sh --emulate` forces the emulated one). No test is run
# once more when it fails: every failure counts. Exits 1 when any test failed.
set -euo pipefail
cd "$(dirname "$0")/.."

cores=2 runs=5 loops=2 build_load=1
while (($#)); do
    case $1 in
    --cores) cores=$2 && shift ;;
    --runs) runs=$2 && shift ;;
    --loops) loops=$2 && shift ;;
    --no-build) build_load=0 ;;
    *)
        sed -n '/^#   scripts/,/^#   --no-build/p' "$0" | cut -c3- >&2
        exit 2
        ;;
    esac
    shift
done
[[ $cores =~ ^[1-9][0-9]*$ && $runs =~ ^[1-9][0-9]*$ && $loops =~ ^[0-9]+$ ]] || {
    echo "stress-tests: --cores, --runs and --loops take whole numbers" >&2
    exit 2
}
((cores <= $(nproc))) || cores=$(nproc)
cpus=0-$((cores - 1))

scripts/setup.sh
source scripts/env.sh
presets=(native perf fuzz win32)
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)" >/dev/null ||
        { echo "stress-tests: the $preset build failed" >&2 && exit 1; }
done
out=build/stress
mkdir -p "$out"

# The load, on the tests' own cores: busy loops, and a build of the native preset from clean,
# over and over, in a folder of its own.
load=()
stop_load() {
    local pid
    for pid in "${load[@]}"; do
        kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    done
}
trap stop_load EXIT
for ((c = 0; c < cores; c++)); do
    for ((l = 0; l < loops; l++)); do
        setsid taskset -c "$c" bash -c 'while :; do :; done' &
        load+=($!)
    done
done
if ((build_load)); then
    cmake --preset native -B "$out/load-build" >/dev/null
    setsid taskset -c "$cpus" bash -c "
        while :; do cmake --build '$out/load-build' --clean-first -j $cores >/dev/null 2>&1; done" &
    load+=($!)
fi
load_said="$loops busy loops per core$( ((build_load)) && echo ", and a parallel build of the native preset beside them")"

# The suite, as scripts/test.sh runs it, but every failure kept (no second run).
exclude=()
[[ $ES_ROUTE != emulated ]] || exclude=(-LE valgrind) # valgrind does not run under qemu
failed_runs=0
: >"$out/failures.txt"
for ((r = 1; r <= runs; r++)); do
    log=$out/run-$r.log
    started=$SECONDS
    JOBS=$cores EXCLUDE="${exclude[*]}" taskset -c "$cpus" scripts/with-display.sh --own bash -c '
        for preset in native perf fuzz win32; do
            extra=
            [[ $preset == perf ]] && extra=$EXCLUDE
            ctest --preset "$preset" -j "$JOBS" --output-on-failure $extra || true
        done' >"$log" 2>&1 || true
    # Each failed test, with its output: the lines from its result to the next test's.
    awk -v run="$r" '
        /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
            if (name != "") print_it()
            name = ""
            if ($0 ~ /\*\*\*|Failed|Timeout|Exception/ && $0 !~ / Passed /) {
                name = $0; sub(/^.* Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
                text = $0 "\n"
            }
            next
        }
        /^Test project |^[0-9]+% tests passed|^The following tests FAILED/ { if (name != "") print_it(); name = ""; next }
        name != "" && /^ *Start +[0-9]+: / { next }
        name != "" { if (n++ < 60) text = text $0 "\n" }
        function print_it() { printf "=== run %d: %s\n%s", run, name, text; n = 0 }
        END { if (name != "") print_it() }' "$log" >>"$out/failures.txt"
    passed=$(grep -ho 'tests passed, [0-9]* tests failed out of [0-9]*' "$log" |
        awk '{ f += $3; t += $NF } END { printf "%d passed, %d failed", t - f, f }')
    echo "stress: run $r of $runs: $passed ($(((SECONDS - started) / 60)) min)"
    grep -q ', 0 failed' <<<"$passed" || failed_runs=$((failed_runs + 1))
done
stop_load

echo "stress: $runs runs of every test on $cores cores ($ES_ROUTE route), $load_said"
if [[ -s $out/failures.txt ]]; then
    echo "stress: tests that failed at least once (how often, then each failure; all of it in $out/failures.txt):"
    grep '^=== run' "$out/failures.txt" | sed 's/^=== run [0-9]*: //' | sort | uniq -c
    cat "$out/failures.txt"
    exit 1
fi
echo "stress: no test failed"
