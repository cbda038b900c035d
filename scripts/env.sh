# Sourced by the scripts and by cmake/wine-run.sh: the wine settings, and the route by which this
# machine runs 32-bit x86 programs. Sets ES_ROUTE to "native" (the kernel runs them) or
# "emulated" (qemu-user runs them through binfmt_misc; scripts/setup.sh sets that up where the
# kernel cannot, or when asked with --emulate).
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-engine-start}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer, no menu entries, and no crash debugger: a program that crashes
# ends, rather than leaving winedbg holding the test runner's output open (wine's own helper
# programs do crash now and then under qemu).
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d}"

# The binfmt_misc entry that setup.sh registers; any enabled entry for i386 ELF files counts.
ES_BINFMT_DIR=/proc/sys/fs/binfmt_misc
ES_BINFMT_NAME=engine-start-i386
# i386 ELF files, executables and shared objects alike (type 2 or 3): the first 20 bytes, and
# the bits of them that count.
ES_I386_MAGIC=7f454c4601010100000000000000000002000300
ES_I386_MASK=fffffffffffefe00fffffffffffffffffeffffff

es_i386_emulated() {
    local entry
    for entry in "$ES_BINFMT_DIR"/*; do
        [[ -f $entry && $entry != */register && $entry != */status ]] || continue
        grep -qx enabled "$entry" 2>/dev/null || continue
        grep -q "^magic $ES_I386_MAGIC" "$entry" 2>/dev/null && return 0
    done
    return 1
}

if es_i386_emulated; then
    ES_ROUTE=emulated
    # Under qemu, LeakSanitizer's stop-the-world clone fails and the process spins at exit, so
    # leak checking is off. qemu also places the guest's mappings just below its stack, where
    # AddressSanitizer's shadow begins not far beneath: a small quarantine keeps a fuzzing
    # process's heap within the room that leaves. Every other check stays on.
    # (Sourced by scripts that call one another: the options go in once.)
    es_asan=detect_leaks=0:quarantine_size_mb=16
    [[ ${ASAN_OPTIONS:-} == "$es_asan"* ]] ||
        export ASAN_OPTIONS="$es_asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
else
    ES_ROUTE=native
fi
export ES_ROUTE
