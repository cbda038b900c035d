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
retry=()
skipped=0
if [[ $ES_ROUTE == emulated ]]; then
    exclude=(-LE valgrind)
    # wine's own helper programs (a desktop's explorer among them) crash now and then under qemu,
    # taking a win32 test's window or focus with them: a win32 test that fails there runs once
    # more, and fails the run if it fails again.
    retry=(--repeat until-pass:2)
    listed=$(ctest --preset perf -N -L valgrind)
    names=$(sed -n 's/^ *Test *#[0-9]*: //p' <<<"$listed" | paste -sd, - | sed 's/,/, /g')
    skipped=$(sed -n 's/^Total Tests: //p' <<<"$listed")
    echo "test: i386 programs run emulated (qemu-user): skipped ${names:-none} (valgrind does not run under qemu); LeakSanitizer's leak checks not done (they hang under qemu); no floating-point trap fires under qemu, so the fault tests' trap rows see only the flags a trap leaves; a win32 test that fails runs once more"
fi

status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Every preset's tests run, whatever an earlier one gave; the display and one wine server serve
# the win32 ones.
JOBS=$jobs EXCLUDE="${exclude[*]}" RETRY="${retry[*]}" scripts/with-display.sh bash -c '
    failed=0
    for preset in native perf fuzz win32; do
        case $preset in
        perf) ctest --preset "$preset" -j "$JOBS" $EXCLUDE || failed=1 ;;
        win32) ctest --preset "$preset" -j "$JOBS" $RETRY || failed=1 ;;
        *) ctest --preset "$preset" -j "$JOBS" || failed=1 ;;
        esac
    done
    exit $failed
' 2>&1 | tee "$log" || status=1
test_time=$((SECONDS - started - setup_time - build_time))

# One closing line for all four test runs, naming each test that passed only when run once more
# and how its first run failed, and how long the set-up, the builds and the tests took (each
# preset's in brackets). (The fuzz preset's tests are a brief run of each fuzz target;
# scripts/fuzz.sh runs them long.)
each_build=$(printf ', %s' "${build_times[@]}")
awk -v skipped="$skipped" -v setup="$(minutes $setup_time)" \
    -v builds="$(minutes $build_time) (${each_build#, })" -v tests="$(minutes $test_time)" '
    /^Test project / { preset = $NF; sub(/.*\//, "", preset) }
    /^Total Test time \(real\) = / {
        s = int($(NF - 1) + 0.5)
        each = each (each == "" ? "" : ", ") sprintf("%s %d:%02d", preset, s / 60, s % 60)
    }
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
    /^ +Test +#[0-9]+: .* Passed / && (name in first) {
        retried = retried (retried == "" ? "" : ", ") name " (first run: " first[name] ")"
    }
    END {
        printf "tests: %d passed, %d failed", t - f, f
        if (skipped > 0) printf ", %d skipped", skipped
        if (retried != "") printf "; passed when run once more: %s", retried
        printf "; set-up %s, builds %s, tests %s (%s)\n", setup, builds, tests, each
    }' "$log"
exit $status
