// Floating-point traps, caught. On a processor that raises them (any x86 machine, not qemu-user,
// which only sets the status flags), an SSE exception that is unmasked where the module computes
// stops the program: a fault the tests must report as a failure, never as a dead run.
#pragma once

#include <cstdint>

// Whether an MXCSR holds the flag of an exception that it leaves unmasked: what a processor
// leaves behind when it traps, and all that qemu-user leaves of a trap it never raises. The
// stand-in host and add-on look for it whenever the module calls out, so that under qemu too
// a computation that would have trapped is seen.
inline bool fp_trap_flag_raised(uint32_t mxcsr) {
    return (mxcsr & 0x3F & ~(mxcsr >> 7)) != 0;
}

// Runs body(context) and answers how many floating-point traps it raised. In the native build
// the first trap ends body there (a SIGFPE handler jumps back out); under Windows each trap is
// masked in the interrupted code's state and body goes on (a vectored exception handler). Either
// way the thread's MXCSR afterwards is the one it had before.
int fp_traps_in(void (*body)(void* context), void* context);
