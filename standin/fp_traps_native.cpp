// Floating-point traps in the native build: SIGFPE, caught for the length of one body and left
// by a jump back to where the body was called.
#include <setjmp.h>
#include <signal.h>
#include <xmmintrin.h>

#include <cstdint>

#include "standin/fp_traps.h"

namespace {

sigjmp_buf g_out;
volatile sig_atomic_t g_inside;

void on_sigfpe(int) {
    if (g_inside == 0) { // not ours: end as the default action would
        signal(SIGFPE, SIG_DFL);
        raise(SIGFPE);
        return;
    }
    g_inside = 0;
    siglongjmp(g_out, 1);
}

} // namespace

int fp_traps_in(void (*body)(void*), void* context) {
    struct sigaction ours = {};
    struct sigaction theirs = {};
    ours.sa_handler = on_sigfpe;
    sigemptyset(&ours.sa_mask);
    sigaction(SIGFPE, &ours, &theirs);
    const uint32_t mxcsr = _mm_getcsr();
    int traps = 0;
    if (sigsetjmp(g_out, 1) == 0) {
        g_inside = 1;
        body(context);
        g_inside = 0;
    } else {
        traps = 1;
    }
    _mm_setcsr(mxcsr);
    sigaction(SIGFPE, &theirs, nullptr);
    return traps;
}
