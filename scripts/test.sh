#!/usr/bin/env bash
# Sets up, builds both builds and runs every test. This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/env.sh

presets=(native perf fuzz win32)
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    if ! log=$(cmake --build --preset "$preset" 2>&1); then
        grep -vE '^\[|^-- ' <<<"$log" || true
        echo "test: the $preset build failed" >&2
        exit 1
    fi
    grep -vE '^\[|^-- |^gmake|^make' <<<"$log" || true
done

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
EXCLUDE="${exclude[*]}" RETRY="${retry[*]}" scripts/with-display.sh bash -c '
    failed=0
    for preset in native perf fuzz win32; do
        case $preset in
        perf) ctest --preset "$preset" $EXCLUDE || failed=1 ;;
        win32) ctest --preset "$preset" $RETRY || failed=1 ;;
        *) ctest --preset "$preset" || failed=1 ;;
        esac
    done
    exit $failed
' 2>&1 | tee "$log" || status=1

# One closing line for all four test runs, naming each test that passed only when run once more
# and how its first run failed. (The fuzz preset's tests are a brief run of each fuzz target;
# scripts/fuzz.sh runs them long.)
awk -v skipped="$skipped" '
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
        printf "\n"
    }' "$log"
exit $status
