// The SSE floating-point state in which the module computes, whatever the host's.
//
// Every routine that the host or Windows calls and that does the module's own work opens with a
// guard: it saves the caller's MXCSR and sets the default (every exception masked, round to
// nearest, no flush-to-zero, no denormals-are-zero), so that a division by a zero the add-on
// hands over gives the infinity or NaN of IEEE arithmetic rather than a trap, and every result
// is the same under every host. The services the module calls meanwhile run with the default
// too. The caller's MXCSR, status flags included, comes back exactly as it was on every way
// out. The x87 control word stays the host's; the module's doubles live in SSE registers.
#pragma once

#include <xmmintrin.h>

#include <cstdint>

constexpr uint32_t default_mxcsr = 0x1F80;

struct MxcsrGuard {
    MxcsrGuard() : caller(_mm_getcsr()) { _mm_setcsr(default_mxcsr); }
    ~MxcsrGuard() { _mm_setcsr(caller); }
    MxcsrGuard(const MxcsrGuard&) = delete;
    MxcsrGuard& operator=(const MxcsrGuard&) = delete;

    const uint32_t caller;
};
