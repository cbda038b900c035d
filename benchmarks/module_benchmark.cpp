// The module's own cost per periodic call, by kind of call: no step; a step with no phase; a
// phase-1, phase-2 and phase-3 step. One automatic start of four engines in the small world of
// the fault suite, with calls 0.01 s and 0.02 s apart, so that every step follows a call
// without one. Each call goes through the wrapper of its kind (bench_call_*), so that callgrind
// can count the instructions of each kind: scripts/benchmark.sh runs this program under
// callgrind with collection on inside the wrappers and off inside the host's services and the
// Windows calls (the stand-in's FindWindowExA and SendMessageA, and the add-on behind it).
//
// The kind of a call is what the world saw it do (the host's refreshes and key events, the
// add-on's exchanges as the world's reader names them), known only once it is made: the start
// runs twice from a fresh load, the first time to learn the kind of every call, the second
// through the wrappers, and the world must see the second run make the same calls as the first.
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

#include "standin/engine_world.h"
#include "standin/fixture.h"
#include "standin/numbers.h"
#include "standin/reader.h"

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

// What the call just made was, as the world saw it: a step refreshes the engine count; a phase-1
// or phase-2 step exchanges that phase's records with the add-on; a phase-3 step exchanges
// nothing and raises an engine's phase-2/3 step event.
Kind seen_kind(uint32_t count_refreshes_before) {
    if (g_host.refresh_counts[tok_count] == count_refreshes_before) {
        return no_step;
    }
    for (int i = 0; i < g_peer.log_count;) {
        int j = i;
        while (j < g_peer.log_count && g_peer.log[j].exchange == g_peer.log[i].exchange) {
            ++j;
        }
        switch (classify_exchange(&g_peer.log[i], j - i).kind) {
        case ExchangeKind::phase1_reads:
        case ExchangeKind::spin_up_writes:
        case ExchangeKind::hold_writes:
        case ExchangeKind::ramp_writes:
        case ExchangeKind::handover_writes:
            return phase1;
        case ExchangeKind::phase2_reads:
        case ExchangeKind::cranking_writes:
        case ExchangeKind::firing_writes:
            return phase2;
        default:
            break;
        }
        i = j;
    }
    for (int i = 0; i < g_host.log_count; ++i) {
        const HostCall& c = g_host.log[i];
        if (c.kind == HostCallKind::raise_key_event && engine_of(ev_phase23, c.a) != 0) {
            return phase3;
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

Kind g_kinds[2 * max_calls]; // each call's kind, as the first run saw it

// A freshly loaded and initialised module, the add-on present, the services timed.
bool start_world() {
    if (!rig_load()) {
        std::fprintf(stderr, "%s\n", g_rig.error);
        return false;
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
    return true;
}

// One automatic start, from the arming key event to the first step with no phase after a
// phase-3 step. The first run (`measure` false) calls the module directly and learns each
// call's kind; the second calls it through the wrapper of that kind, times it, and counts the
// allocations. Answers the calls made, or -1 after saying what went wrong.
int run_start(bool measure, long long clock_reading) {
    if (!start_world()) {
        return -1;
    }
    g_counting = measure; // from here on, every allocation counts
    double time = 10.0;
    host_tick(time); // connects
    bool phase3_seen = false;
    int call = 0;
    for (bool done = false; !done; ++call) {
        if (call == 2 * max_calls) {
            std::fprintf(stderr, "the start did not end within %d calls\n", call);
            return -1;
        }
        engine_world_tick(call);
        if (call == arm_call) {
            host_key_event(ev_auto_start);
        }
        time += call % 2 == 0 ? 0.01 : 0.02;
        host_set(tok_sim_time, time);
        host_clear_log();
        peer_clear_log();
        const uint32_t count_refreshes = g_host.refresh_counts[tok_count];
        const uint32_t exchanges = g_peer.exchanges;
        const long long services = g_host.calls_total;
        const long long outside = g_outside_ns;
        const long long t0 = now_ns();
        if (measure) {
            wrappers[g_kinds[call]](g_host.periodic);
        } else {
            g_host.periodic(0, 0, 0, 0);
        }
        const long long whole = now_ns() - t0;
        const Kind kind = seen_kind(count_refreshes);
        if (!measure) {
            g_kinds[call] = kind;
        } else if (kind != g_kinds[call]) {
            std::fprintf(stderr, "call %d: a %s the first time, a %s the second\n", call,
                         kind_names[g_kinds[call]], kind_names[kind]);
            return -1;
        } else {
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
        }
        phase3_seen = phase3_seen || kind == phase3;
        done = phase3_seen && kind == step_no_phase;
    }
    g_counting = false;
    for (int n = 1; n <= 4; ++n) {
        if (host_get(tok_running[n]) != 1.0) {
            std::fprintf(stderr, "engine %d did not start\n", n);
            return -1;
        }
    }
    rig_unload();
    return call;
}

} // namespace

int main() {
    const int learned = run_start(false, 0);
    if (learned < 0) {
        return 1;
    }
    long long clock_reading = now_ns();
    for (int i = 0; i < 1000; ++i) {
        now_ns();
    }
    clock_reading = (now_ns() - clock_reading) / 1000; // one reading of the clock
    const int call = run_start(true, clock_reading);
    if (call < 0) {
        return 1;
    }
    if (call != learned) {
        std::fprintf(stderr, "the start took %d calls the first time, %d the second\n", learned,
                     call);
        return 1;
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
    return 0;
}
