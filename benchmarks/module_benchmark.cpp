// The module's own cost per periodic call, by kind of call: no step; a step with no phase; a
// phase-1, phase-2 and phase-3 step. One automatic start of four engines in the small world of
// the fault suite, with calls 0.01 s and 0.02 s apart, so that every step follows a call
// without one. Each call goes through the wrapper of its kind (bench_call_*), so that callgrind
// can count the instructions of each kind: scripts/benchmark.sh runs this program under
// callgrind with collection on inside the wrappers and off inside the host's services and the
// Windows calls (the stand-in's FindWindowExA and SendMessageA, and the add-on behind it).
//
// Printed here: per kind the calls, the median time of a whole call, the median time of the
// module's own part (the whole call less the time measured inside the host's services and the
// add-on's window procedure), FSUIPC messages per call, and the heap allocations made after
// module_init returned.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "standin/numbers.h"
#include "module/start_state.h"
#include "standin/engine_world.h"
#include "standin/fixture.h"

// ---- Heap allocations ----------------------------------------------------------------------

namespace {
bool g_counting;
long g_allocations;
} // namespace

extern "C" void* __libc_malloc(size_t);
extern "C" void* malloc(size_t size) {
    if (g_counting) {
        ++g_allocations;
    }
    return __libc_malloc(size);
}
void* operator new(size_t size) {
    if (g_counting) {
        ++g_allocations;
    }
    void* p = __libc_malloc(size != 0 ? size : 1);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

// ---- Time spent outside the module ---------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

long long g_outside_ns; // inside the host's services and the add-on's window procedure

// The stand-in's services, each timed through a wrapper put in its slot.
const void* g_real_panel[panel_slot::table_size / 4];

template <uint32_t slot, typename R, typename... A> R ES_STDCALL timed_service(A... args) {
    const long long t0 = now_ns();
    using Fn = R(ES_STDCALL*)(A...);
    R r = reinterpret_cast<Fn>(g_real_panel[slot / 4])(args...);
    g_outside_ns += now_ns() - t0;
    return r;
}

template <uint32_t slot, typename R, typename... A> void time_slot(R (*)(A...)) {
    g_real_panel[slot / 4] = g_host.panel[slot / 4];
    g_host.panel[slot / 4] = reinterpret_cast<const void*>(&timed_service<slot, R, A...>);
}

intptr_t timed_peer(void* context, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    const long long t0 = now_ns();
    const intptr_t r = peer_message(context, message, wparam, lparam);
    g_outside_ns += now_ns() - t0;
    return r;
}

// ---- The kinds of call -------------------------------------------------------------------

enum Kind { no_step, step_no_phase, phase1, phase2, phase3, kinds };
const char* const kind_names[kinds] = {"no step", "step, no phase", "phase-1 step", "phase-2 step",
                                       "phase-3 step"};

} // namespace

// One wrapper per kind: callgrind's toggle-collect switches counting on inside them.
extern "C" __attribute__((noinline)) void bench_call_no_step(PeriodicFn f) {
    f(0, 0, 0, 0);
}
extern "C" __attribute__((noinline)) void bench_call_step_no_phase(PeriodicFn f) {
    f(0, 0, 0, 0);
}
extern "C" __attribute__((noinline)) void bench_call_phase1(PeriodicFn f) {
    f(0, 0, 0, 0);
}
extern "C" __attribute__((noinline)) void bench_call_phase2(PeriodicFn f) {
    f(0, 0, 0, 0);
}
extern "C" __attribute__((noinline)) void bench_call_phase3(PeriodicFn f) {
    f(0, 0, 0, 0);
}

namespace {

void (*const wrappers[kinds])(PeriodicFn) = {bench_call_no_step, bench_call_step_no_phase,
                                             bench_call_phase1, bench_call_phase2,
                                             bench_call_phase3};

constexpr int max_calls = 20000;
constexpr int arm_call = 400; // 200 steps with no phase before the start

struct Samples {
    int calls;
    long long whole_ns[max_calls];
    long long own_ns[max_calls];
    uint32_t max_messages;
    uint64_t messages;
};
Samples g_samples[kinds];

// What the next call will be, from the state it starts in and the time it is given.
Kind predict(double time) {
    const StartState& s = g_start;
    double delta = time - s.sim_time;
    if (delta < 0.0) {
        delta = 0.0;
    }
    if (s.step_dt + delta < 1.0 / 36.0) {
        return no_step;
    }
    if (!(s.phase[0] == 1 && s.auto_armed == 1 && s.connected == 1)) {
        return step_no_phase;
    }
    for (int n : {3, 4, 2, 1}) {
        if (s.phase[n] > 0) {
            return static_cast<Kind>(phase1 - 1 + s.phase[n]);
        }
    }
    return step_no_phase;
}

// The fault suite's small engine world, with engines twice as slow to run once fired: the
// calls here come at 0.01 s and 0.02 s, not 0.03 s.
constexpr int calls_to_run = 80;

long long median(long long* v, int n) {
    if (n == 0) {
        return 0;
    }
    std::nth_element(v, v + n / 2, v + n);
    return v[n / 2];
}

} // namespace

int main() {
    if (!rig_load()) {
        std::fprintf(stderr, "%s\n", g_rig.error);
        return 1;
    }
    peer_start();
    g_peer.front = &timed_peer;
    peer_put_double(off_k_factor, 1.0);
    peer_put16(off_scaler, 16384);
    time_slot<panel_slot::refresh_var>(static_cast<uint32_t (*)(SimVar*)>(nullptr));
    time_slot<panel_slot::find_named_var>(static_cast<int32_t (*)(const char*)>(nullptr));
    time_slot<panel_slot::set_named_var>(static_cast<uint32_t (*)(int32_t, double)>(nullptr));
    time_slot<panel_slot::raise_key_event>(static_cast<uint32_t (*)(uint32_t, uint32_t)>(nullptr));
    host_set(tok_count, 4.0);
    engine_world_reset(calls_to_run);

    rig_init();
    g_counting = true; // from here on, every allocation counts
    double time = 10.0;
    host_tick(time); // connects

    long long clock_reading = now_ns();
    for (int i = 0; i < 1000; ++i) {
        now_ns();
    }
    clock_reading = (now_ns() - clock_reading) / 1000; // one reading of the clock

    bool done = false;
    int call = 0;
    for (; call < 2 * max_calls && !done; ++call) {
        engine_world_tick(call);
        if (call == arm_call) {
            host_key_event(ev_auto_start);
        }
        time += call % 2 == 0 ? 0.01 : 0.02;
        host_set(tok_sim_time, time);
        const Kind kind = predict(time);
        const uint32_t exchanges = g_peer.exchanges;
        const long long services = g_host.calls_total;
        const long long outside = g_outside_ns;
        const long long t0 = now_ns();
        wrappers[kind](g_host.periodic);
        const long long whole = now_ns() - t0;
        Samples& s = g_samples[kind];
        const uint32_t messages = g_peer.exchanges - exchanges;
        if (s.calls < max_calls) {
            s.whole_ns[s.calls] = whole;
            // Less what was outside, and one clock reading per timed call that fell between.
            const long long timed = (g_host.calls_total - services) + messages;
            s.own_ns[s.calls] =
                std::max(0LL, whole - (g_outside_ns - outside) - timed * clock_reading);
            ++s.calls;
        }
        s.messages += messages;
        s.max_messages = std::max(s.max_messages, messages);
        const bool stepped = g_start.step_due == 1;
        if (stepped != (kind != no_step)) {
            std::fprintf(stderr, "call %d: predicted %s, step_due %d\n", call, kind_names[kind],
                         g_start.step_due);
            return 1;
        }
        done = call > arm_call && g_start.phase[0] == 0 && g_samples[phase3].calls > 0;
    }
    g_counting = false;
    if (!done) {
        std::fprintf(stderr, "the start did not end within %d calls\n", call);
        return 1;
    }
    for (int n = 1; n <= 4; ++n) {
        if (host_get(tok_running[n]) != 1.0) {
            std::fprintf(stderr, "engine %d did not start\n", n);
            return 1;
        }
    }
    std::printf("# clock reading %lld ns; %d calls; allocations after module_init %ld\n",
                clock_reading, call, g_allocations);
    std::printf("# kind|calls|whole call median ns|own median ns|messages max|messages mean\n");
    for (int k = 0; k < kinds; ++k) {
        Samples& s = g_samples[k];
        std::printf("%s|%d|%lld|%lld|%u|%.2f\n", kind_names[k], s.calls,
                    median(s.whole_ns, s.calls), median(s.own_ns, s.calls), s.max_messages,
                    s.calls != 0 ? static_cast<double>(s.messages) / s.calls : 0.0);
    }
    std::printf("allocations|%ld\n", g_allocations);
    rig_unload();
    return 0;
}
