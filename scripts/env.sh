# Sourced by the scripts and by cmake/wine-run.sh: the wine settings, and the route by which this
# machine runs 32-bit x86 programs. Sets ES_ROUTE to "native" (the kernel runs them), "emulated"
# (qemu-user runs them, registered with binfmt_misc by scripts/setup.sh or by the machine's
# owner) or "none" (they do not run here yet; scripts/setup.sh sets that up).
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-engine-start}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
# Wine gives Windows programs file names in the locale's character set: in the C locale (no LANG,
# as in a minimal container or a fresh root) a name that is not ASCII cannot be made at all.
# Where the locale is not a UTF-8 one, everything started from here runs in C.UTF-8, which
# Debian always has.
if [[ $(locale charmap 2>/dev/null) != UTF-8 ]]; then
    export LC_ALL=C.UTF-8
fi
# No Mono or Gecko installer, no menu entries, and no crash debugger: a program that crashes
# ends, rather than leaving winedbg holding the test runner's output open (wine's own helper
# programs do crash now and then under qemu).
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d}"

# wineboot, bounded: under qemu it now and then hangs for good, blocked on a pipe whose server is
# gone. A hang is ended, with the server, and wineboot runs once more. Its own exit code counts
# for nothing (it reports harmless trouble of wine's services); fails only when both runs hung.
es_wineboot() {
    local try rc
    for try in 1 2; do
        rc=0
        timeout -k 10 180 wineboot "$@" || rc=$?
        [[ $rc -eq 124 || $rc -eq 137 ]] || return 0
        wineserver -k 2>/dev/null || true
    done
    return 1
}

# The route is asked of an i386 program, not read from binfmt_misc, which a chroot or container
# often cannot see while the host's registration serves it all the same: under qemu-user,
# uname() in a 32-bit program answers "i686"; on an x86-64 kernel that runs it, "x86_64". The
# probe is built once and kept in the wine prefix's folder (made again when missing or older
# than this file), and run each time: a few milliseconds natively, about 12 ms under qemu, so its
# answer is never stale, whoever registers or removes an emulator.
ES_PROBE=$WINEPREFIX/.engine-start-i386-probe
es_env_file=${BASH_SOURCE[0]}

es_i386_machine() { # prints the machine an i386 program is told it runs on; fails if none runs
    if [[ ! -x $ES_PROBE || $es_env_file -nt $ES_PROBE ]]; then
        local built="$ES_PROBE.$$"
        mkdir -p "$WINEPREFIX" 2>/dev/null
        if ! printf '%s\n' '#include <stdio.h>' '#include <sys/utsname.h>' \
            'int main(void) { struct utsname u; return uname(&u) != 0 || puts(u.machine) == EOF; }' |
            gcc -m32 -Os -s -static -x c -o "$built" - 2>/dev/null || ! mv -f "$built" "$ES_PROBE"; then
            rm -f "$built"
            return 1
        fi
    fi
    "$ES_PROBE" 2>/dev/null
}

case $(es_i386_machine) in
x86_64) ES_ROUTE=native ;;
"") ES_ROUTE=none ;;
*) ES_ROUTE=emulated ;;
esac
if [[ $ES_ROUTE == emulated ]]; then
    # Under qemu, LeakSanitizer's stop-the-world clone fails and the process spins at exit, so
    # leak checking is off. qemu also places the guest's mappings just below its stack, where
    # AddressSanitizer's shadow begins not far beneath: a small quarantine keeps a fuzzing
    # process's heap within the room that leaves. Every other check stays on.
    # (Sourced by scripts that call one another: the options go in once.)
    es_asan=detect_leaks=0:quarantine_size_mb=16
    [[ ${ASAN_OPTIONS:-} == "$es_asan"* ]] ||
        export ASAN_OPTIONS="$es_asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fi
export ES_ROUTE
