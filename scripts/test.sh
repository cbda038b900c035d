#!/usr/bin/env bash
# Sets up, builds both builds and runs every test. This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."
# How long each part took, for the closing line: the set-up, the builds, the tests.
minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
started=$SECONDS
scripts/setup.sh
source scripts/env.sh
setup_time=$((SECONDS - started))

# As many compilers and test programs at a time as this machine has cores: each test's time limit
# (tests/CMakeLists.txt) holds on two cores as on eight.
jobs=$(nproc)
presets=(native perf fuzz win32)
build_times=()
for preset in "${presets[@]}"; do
    preset_started=$SECONDS
    cmake --preset "$preset" >/dev/null
    if ! log=$(cmake --build --preset "$preset" -j "$jobs" 2>&1); then
        grep -vE '^\[|^-- ' <<<"$log" || true
        echo "test: the $preset build failed" >&2
        exit 1
    fi
    grep -vE '^\[|^-- |^gmake|^make' <<<"$log" || true
    build_times+=("$preset $(minutes $((SECONDS - preset_started)))")
done
build_time=$((SECONDS - started - setup_time))

# Under emulation valgrind cannot run at all and LeakSanitizer hangs (see scripts/env.sh): those
# checks are left out there, said so, and counted as skipped, never as passed.
exclude=()
skipped=0
if [[ $ES_ROUTE == emulated ]]; then
    exclude=(-LE valgrind)
    listed=$(ctest --preset perf -N -L valgrind)
    names=$(sed -n 's/^ *Test *#[0-9]*: //p' <<<"$listed" | paste -sd, - | sed 's/,/, /g')
    skipped=$(sed -n 's/^Total Tests: //p' <<<"$listed")
    echo "test: i386 programs run emulated (qemu-user): skipped ${names:-none} (valgrind does not run under qemu); LeakSanitizer's leak checks not done (they hang under qemu); no floating-point trap fires under qemu, so the fault tests' trap rows see only the flags a trap leaves; a win32 test that failed because wine crashed or hung under qemu runs once more"
fi

# wine's own helper programs (a desktop's explorer among them) crash now and then under qemu,
# taking a win32 test's window or focus with them. Where every win32 test that failed shows such
# a crash in its output, or wine's services (whose output scripts/with-display.sh keeps) crashed
# during the run, or the test hung to its time limit (wine under qemu hangs now and then with no
# word of which process: its cause not found yet), those run once more, said by name, and fail
# the run if they fail again; a test that failed otherwise is never run again.
# shellcheck disable=SC2317 # run inside the bash -c below
rerun_wine_crashes() {
    local temp=build/win32/Testing/Temporary name names=() crash
    [[ $ES_ROUTE == emulated && -s $temp/LastTestsFailed.log ]] || return 1
    while IFS=: read -r _ name; do
        crash=$( (awk -v name="$name" '$0 ~ "Testing: " name "$" { on = 1 } on { print }
            on && /end time:/ { on = 0 }' "$temp/LastTest.log" && cat "$ES_WINE_SERVICES_LOG") |
            grep -m1 -E 'wine: Unhandled|starting debugger|uncaught target signal') ||
            { grep -qE "Test +#[0-9]+: $name \.* *\*\*\*Timeout" "$temp/first-run.log" &&
                crash="it hung to its time limit, with no word of a crash"; } ||
            return 1
        names+=("$name")
        echo "test: $name: wine crashed or hung under qemu ($crash): run once more"
    done <"$temp/LastTestsFailed.log"
    echo "test: run once more after wine crashed or hung under qemu"
    ctest --preset win32 -R "^($(IFS='|' && echo "${names[*]}"))\$"
}
export -f rerun_wine_crashes

status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Every preset's tests run, whatever an earlier one gave; a display and one wine server of the
# run's own serve the win32 ones (on a copy of the wine prefix: a run of another checkout on this
# machine, or the demo, meets none of its windows and never stops its server).
JOBS=$jobs EXCLUDE="${exclude[*]}" scripts/with-display.sh --own bash -c '
    failed=0
    for preset in native perf fuzz win32; do
        case $preset in
        perf) ctest --preset "$preset" -j "$JOBS" $EXCLUDE || failed=1 ;;
        win32)
            ctest --preset "$preset" -j "$JOBS" | tee build/win32/Testing/Temporary/first-run.log
            [[ ${PIPESTATUS[0]} -eq 0 ]] || rerun_wine_crashes || failed=1
            ;;
        *) ctest --preset "$preset" -j "$JOBS" || failed=1 ;;
        esac
    done
    exit $failed
' 2>&1 | tee "$log" || status=1
test_time=$((SECONDS - started - setup_time - build_time))

# One closing line for all four test runs, naming each test that passed only when run once more
# after wine crashed and how its first run failed, and how long the set-up, the builds and the tests took (each
# preset's in brackets). (The fuzz preset's tests are a brief run of each fuzz target;
# scripts/fuzz.sh runs them long.)
each_build=$(printf ', %s' "${build_times[@]}")
awk -v skipped="$skipped" -v setup="$(minutes $setup_time)" \
    -v builds="$(minutes $build_time) (${each_build#, })" -v tests="$(minutes $test_time)" '
    /^Test project / { preset = $NF; sub(/.*\//, "", preset); if (again) preset = preset " once more" }
    /^Total Test time \(real\) = / {
        s = int($(NF - 1) + 0.5)
        each = each (each == "" ? "" : ", ") sprintf("%s %d:%02d", preset, s / 60, s % 60)
    }
    /^test: run once more after wine crashed or hung under qemu$/ { again = 1 }
    # The second run counts its tests once: the first counted them as failed.
    /tests passed, [0-9]+ tests failed out of/ && again { f -= $NF - $4; next }
    /tests passed, [0-9]+ tests failed out of/ { f += $4; t += $NF }
    / Test +#[0-9]+: / {
        name = $0
        sub(/^.* Test +#[0-9]+: /, "", name)
        sub(/ .*/, "", name)
    }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .*\*\*\*/ {
        why = $0
        sub(/^[^*]*\*\*\*/, "", why)
        sub(/ +[0-9.]+ sec$/, "", why)
        sub(/ +Regex=.*/, "", why)
        gsub(/  +/, " ", why)
        first[name] = why
    }
    again && / Test +#[0-9]+: .* Passed / && (name in first) {
        retried = retried (retried == "" ? "" : ", ") name " (first run: " first[name] ")"
    }
    END {
        printf "tests: %d passed, %d failed", t - f, f
        if (skipped > 0) printf ", %d skipped", skipped
        if (retried != "") printf "; passed when run once more after wine crashed or hung: %s", retried
        printf "; set-up %s, builds %s, tests %s (%s)\n", setup, builds, tests, each
    }' "$log"
exit $status
