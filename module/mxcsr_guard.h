// The SSE floating-point state in which the module computes, whatever the host's.
//
// Every routine that the host or Windows calls and that does the module's own work opens with a
// guard, which keeps the caller's MXCSR and puts it back exactly, status flags included, on
// every way out. Before the module computes, it sets the default state (every exception masked,
// round to nearest, no flush-to-zero, no denormals-are-zero) with fp_default_again(): so that a
// division by a zero the add-on hands over gives the infinity or NaN of IEEE arithmetic rather
// than a trap, and every result is the same under every host. The x87 control word stays the
// host's; the module's doubles live in SSE registers.
//
// Foreign code runs inside every call out (the add-on's window procedure inside SendMessageA,
// the simulator and other gauges inside a host service) and may leave another state behind: so
// the default is set again after each run of call outs, before the next computation (a
// comparison or conversion included), as on entry. Each of these reads MXCSR and writes it only
// when its control bits differ from the default: with a host that keeps the default, one read.
// So the calls out that a routine makes before its first computation (module_init's and
// module_deinit's all, the refreshes and the connection that open on_update and on_key_event,
// the hook's CallNextHookEx) run in the caller's state; those after one run in the default.
#pragma once

#include <xmmintrin.h>

#include <cstdint>

constexpr uint32_t default_mxcsr = 0x1F80;
// The control bits (masks, rounding, flush-to-zero, denormals-are-zero); the six below them are
// the status flags, which change no result.
constexpr uint32_t mxcsr_control = 0xFFC0;

inline void fp_default_again() {
    if ((_mm_getcsr() & mxcsr_control) != default_mxcsr) {
        _mm_setcsr(default_mxcsr);
    }
}

struct MxcsrGuard {
    MxcsrGuard() : caller(_mm_getcsr()) {}
    ~MxcsrGuard() {
        if (_mm_getcsr() != caller) {
            _mm_setcsr(caller);
        }
    }
    MxcsrGuard(const MxcsrGuard&) = delete;
    MxcsrGuard& operator=(const MxcsrGuard&) = delete;

    const uint32_t caller;
};
