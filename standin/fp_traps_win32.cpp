// Floating-point traps under Windows: a vectored exception handler counts each one, masks every
// exception in the MXCSR of the interrupted code and lets it go on.
#include <windows.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

#include "standin/fp_traps.h"

namespace {

constexpr uint32_t every_exception_masked = 0x1F80;
constexpr size_t fxsave_mxcsr = 24; // MXCSR's place in the FXSAVE image of ExtendedRegisters

volatile LONG g_traps;

LONG CALLBACK on_exception(EXCEPTION_POINTERS* e) {
    switch (e->ExceptionRecord->ExceptionCode) {
    case STATUS_FLOAT_DENORMAL_OPERAND:
    case STATUS_FLOAT_DIVIDE_BY_ZERO:
    case STATUS_FLOAT_INEXACT_RESULT:
    case STATUS_FLOAT_INVALID_OPERATION:
    case STATUS_FLOAT_OVERFLOW:
    case STATUS_FLOAT_UNDERFLOW:
    case STATUS_FLOAT_MULTIPLE_FAULTS:
    case STATUS_FLOAT_MULTIPLE_TRAPS: // an SSE exception on 32-bit Windows
        break;
    default:
        return EXCEPTION_CONTINUE_SEARCH;
    }
    CONTEXT* const c = e->ContextRecord;
    if ((c->ContextFlags & CONTEXT_EXTENDED_REGISTERS) != CONTEXT_EXTENDED_REGISTERS) {
        return EXCEPTION_CONTINUE_SEARCH; // no MXCSR to mend: the program ends
    }
    uint32_t mxcsr;
    std::memcpy(&mxcsr, c->ExtendedRegisters + fxsave_mxcsr, sizeof mxcsr);
    mxcsr |= every_exception_masked;
    std::memcpy(c->ExtendedRegisters + fxsave_mxcsr, &mxcsr, sizeof mxcsr);
    InterlockedIncrement(&g_traps);
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

int fp_traps_in(void (*body)(void*), void* context) {
    g_traps = 0;
    void* const handler = AddVectoredExceptionHandler(1, on_exception);
    const uint32_t mxcsr = _mm_getcsr();
    body(context);
    _mm_setcsr(mxcsr);
    if (handler != nullptr) {
        RemoveVectoredExceptionHandler(handler);
    }
    return g_traps;
}
