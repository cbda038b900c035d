// Faults from every side at once, in the manner of a fault-mode list: one scenario body, an
// automatic start of four engines in a small simulated world, run once per fault mode; each
// mode breaks the add-on, the simulator's values, the pilot's keys or the host's delivery.
// Whatever breaks, the module does not crash, sends only well-formed blocks of offsets in the
// offset map with finite doubles, raises only catalogue events, leaves the add-on's protocol
// intact and, after module_deinit, holds no registration, hook or memory.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "standin/engine_world.h"
#include "standin/fixture.h"
#include "standin/fp_traps.h"
#include "standin/keyboard.h"
#include "standin/numbers.h"
#include "standin/watch.h"
#include "tests/calls_inside.h"

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();
constexpr int ticks = 3200; // at 1/36 s and more each: room for four whole starts
constexpr int arm_tick = 5; // 0x102B0 arrives here, the link connected by then
constexpr uint8_t vk_control = 0x11;
constexpr uint8_t vk_e = 0x45;

uint32_t g_random = 1;

uint32_t next_random() {
    uint32_t x = g_random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return g_random = x;
}

// The small engine world: an engine runs 40 ticks after it fires.
constexpr int calls_to_run = 40;

// ---- The fault modes ---------------------------------------------------------------------

struct FaultMode {
    const char* name;
    void (*setup)();           // after the world is set up, before module_init
    void (*at_tick)(int tick); // before each periodic call, after the world's own change
    double (*time)(int tick);  // the simulator time of each call
    bool completes;            // a fault the module rides out: the whole start still comes
};

double steady_time(int tick) {
    return 10.0 + tick * 0.03;
}

void nothing() {}
void no_tick(int) {}

// The corrupt-reply modes, for every kind, starting with the open or after it.
template <PeerCorruption kind, uint32_t from, uint32_t record> void corrupt() {
    g_peer.knobs.corruption = kind;
    g_peer.knobs.corrupt_from = from;
    g_peer.knobs.corrupt_record = record;
    g_peer.knobs.garbage_seed = 12345;
}

template <int at> void vanish_at(int tick) {
    if (tick == at) {
        peer_vanish();
    }
}

void vanish_and_return(int tick) {
    if (tick == 300) {
        peer_vanish();
    } else if (tick == 600) {
        watch_peer_start();
        peer_put_double(off_speed[3], 90.0);
    }
}

template <int every> double nan_time(int tick) {
    return tick % every == 0 ? nan_value : steady_time(tick);
}

double infinite_time(int tick) {
    return tick == 100 ? inf_value : tick == 200 ? -inf_value : steady_time(tick);
}

double huge_time(int tick) {
    return tick == 100 ? 1e308 : tick == 101 ? -1e308 : steady_time(tick);
}

double time_going_back(int tick) {
    return steady_time(tick) - (tick / 50) * 3.0; // 3 s back every 50 calls
}

double time_standing_still(int tick) {
    return steady_time(tick - tick % 5); // the same time five calls in a row
}

double time_in_tiny_steps(int tick) {
    return 10.0 + tick * 1e-9; // never a whole step
}

template <int num, int den> void engine_count(int) {
    host_set(tok_count, static_cast<double>(num) / den);
}

void engine_count_nan(int) {
    host_set(tok_count, nan_value);
}

void engine_count_changing(int tick) {
    static const double counts[] = {4.0, 2.0, 3.0, nan_value, 1.0, 0.0, 4.0, 2.5, 5.0, 4.0};
    host_set(tok_count, counts[(tick / 37) % 10]);
}

template <int which> void running_value(int) {
    static const double values[] = {nan_value, -0.0, 0.5, inf_value};
    for (int n = 1; n <= 4; ++n) {
        host_set(tok_running[n], values[which]);
    }
}

void running_values_flickering(int tick) {
    for (int n = 1; n <= 4; ++n) {
        host_set(tok_running[n], (tick + n) % 3 == 0 ? nan_value : 0.0);
    }
}

void every_host_value_nan(int) {
    for (uint32_t t = 0; t < host_token_limit; ++t) {
        if (t != tok_sim_time) {
            host_set(t, nan_value);
        }
    }
}

void peer_values_odd(int tick) {
    peer_put_double(off_k_factor, tick % 2 ? 0.0 : nan_value);
    peer_put16(off_scaler, 0);
    peer_put_double(off_speed[3], -inf_value);
}

uint32_t random_event() {
    static const uint32_t known[] = {ev_open,      ev_select[1], ev_select[2], ev_select[3],
                                     ev_select[4], ev_confirm,   ev_start_key, ev_auto_start,
                                     0x10006,      0x10001};
    const uint32_t r = next_random();
    return r % 4 == 0 ? next_random() : known[(r >> 8) % (sizeof known / sizeof known[0])];
}

void random_key_events(int) {
    // 32 per call: 102,400 over the run.
    for (int i = 0; i < 32; ++i) {
        host_key_event(random_event());
    }
}

void nested_delivery() {
    g_host.delivery = Delivery::nested;
}

void deferred_delivery() {
    g_host.delivery = Delivery::deferred;
}

void deliver_deferred(int) {
    host_deliver_deferred();
}

void ctrl_e_storm(int tick) {
    // Natively every call of a long stretch; through the real keyboard a shorter one.
    const int last = arm_tick + (keyboard_is_real() ? 30 : 1500);
    if (tick == arm_tick) {
        keyboard_type(vk_control, true);
    }
    if (tick >= arm_tick && tick < last) {
        keyboard_type(vk_e, true);
        keyboard_type(vk_e, tick % 2 == 0); // auto-repeat or up
        keyboard_type(vk_e, false);
    }
    if (tick == last) {
        keyboard_type(vk_control, false);
    }
}

// The add-on's window procedure calls into the module inside 0x482: in the reads of a phase-1
// step of engine 3.
template <void (*calls)()> void reenter_mid_start() {
    g_peer.knobs.reenter_at = 41;
    g_peer.knobs.reenter = calls;
}

void deinit() {
    rig_deinit();
}

void deinit_then_init() {
    rig_deinit();
    rig_init();
}

// A periodic call as the host makes it, at the simulator time of the call it is made inside.
void update_now() {
    host_tick(host_get(tok_sim_time));
}

void deinit_init_update() {
    rig_deinit();
    rig_init();
    update_now();
}

// Inside the exchange of open, at the first periodic call.
template <void (*calls)()> void reenter_at_open() {
    g_peer.knobs.reenter_at = 1;
    g_peer.knobs.reenter = calls;
}

void engine_running_before_start() {
    host_set(tok_running[3], 1.0);
    host_set(tok_running[1], 1.0);
}

// The last column: whether a whole start must still come.
constexpr bool completes = true;
constexpr bool any_end = false;

const FaultMode fault_modes[] = {
    {"none", nothing, no_tick, steady_time, completes},
    // The add-on.
    {"peer_absent", [] { peer_stop(); }, no_tick, steady_time, any_end},
    {"peer_refuses", [] { g_peer.knobs.refuse = true; }, no_tick, steady_time, any_end},
    {"peer_refuses_mid_start", [] { g_peer.knobs.refuse_from = 60; }, no_tick, steady_time,
     any_end},
    {"peer_refuses_once_at_open", [] { g_peer.knobs.refuse_only = 1; }, no_tick, steady_time,
     completes},
    {"peer_refuses_once_mid_start", [] { g_peer.knobs.refuse_only = 40; }, no_tick, steady_time,
     completes},
    {"peer_vanishes_at_open", nothing, vanish_at<0>, steady_time, any_end},
    {"peer_vanishes_mid_start", nothing, vanish_at<250>, steady_time, any_end},
    {"peer_vanishes_and_returns", nothing, vanish_and_return, steady_time, any_end},
    {"peer_too_old", [] { g_peer.version = addon_version - 1; }, no_tick, steady_time, any_end},
    {"peer_of_another_sim", [] { g_peer.sim_word = 0x12340004; }, no_tick, steady_time, any_end},
    {"peer_of_sim_code_7", [] { g_peer.sim_word = (addon_mark << 16) | 7; }, no_tick, steady_time,
     any_end},
    {"peer_calls_deinit_inside_0x482", reenter_mid_start<deinit>, no_tick, steady_time, any_end},
    {"peer_calls_deinit_then_init_inside_0x482", reenter_mid_start<deinit_then_init>, no_tick,
     steady_time, completes},
    {"peer_calls_deinit_init_update_inside_open", reenter_at_open<deinit_init_update>, no_tick,
     steady_time, completes},
    {"peer_calls_update_inside_0x482", reenter_mid_start<update_now>, no_tick, steady_time,
     completes},
    {"reply_bad_type_at_open", corrupt<PeerCorruption::bad_type, 1, 0>, no_tick, steady_time,
     any_end},
    {"reply_bad_type", corrupt<PeerCorruption::bad_type, 3, 1>, no_tick, steady_time, completes},
    {"reply_huge_size_at_open", corrupt<PeerCorruption::huge_size, 1, 1>, no_tick, steady_time,
     any_end},
    {"reply_huge_size", corrupt<PeerCorruption::huge_size, 3, 0>, no_tick, steady_time, any_end},
    {"reply_past_end_size", corrupt<PeerCorruption::past_end_size, 3, 2>, no_tick, steady_time,
     completes},
    {"reply_past_end_at_open", corrupt<PeerCorruption::past_end_size, 1, 0>, no_tick, steady_time,
     any_end},
    {"reply_destination_at_open", corrupt<PeerCorruption::destination, 1, 0>, no_tick, steady_time,
     any_end},
    {"reply_destination", corrupt<PeerCorruption::destination, 3, 1>, no_tick, steady_time,
     completes},
    {"reply_terminator", corrupt<PeerCorruption::terminator, 1, 0>, no_tick, steady_time,
     completes},
    {"reply_garbage_at_open", corrupt<PeerCorruption::garbage, 1, 0>, no_tick, steady_time,
     any_end},
    {"reply_garbage", corrupt<PeerCorruption::garbage, 3, 1>, no_tick, steady_time, completes},
    // Simulator time.
    {"time_nan_now_and_then", nothing, no_tick, nan_time<7>, any_end},
    {"time_nan_always", nothing, no_tick, nan_time<1>, any_end},
    {"time_infinite", nothing, no_tick, infinite_time, completes},
    {"time_huge", nothing, no_tick, huge_time, any_end},
    {"time_going_back", nothing, no_tick, time_going_back, completes},
    {"time_standing_still", nothing, no_tick, time_standing_still, any_end},
    {"time_in_tiny_steps", nothing, no_tick, time_in_tiny_steps, any_end},
    // Engine count.
    {"engine_count_0", nothing, engine_count<0, 1>, steady_time, any_end},
    {"engine_count_2_5", nothing, engine_count<5, 2>, steady_time, any_end},
    {"engine_count_5", nothing, engine_count<5, 1>, steady_time, any_end},
    {"engine_count_nan", nothing, engine_count_nan, steady_time, any_end},
    {"engine_count_changing", nothing, engine_count_changing, steady_time, any_end},
    // Running values.
    {"running_nan", nothing, running_value<0>, steady_time, any_end},
    {"running_minus_zero", nothing, running_value<1>, steady_time, any_end},
    {"running_half", nothing, running_value<2>, steady_time, any_end},
    {"running_infinite", nothing, running_value<3>, steady_time, any_end},
    {"running_flickering", nothing, running_values_flickering, steady_time, any_end},
    {"two_running_before_start", engine_running_before_start, no_tick, steady_time, completes},
    {"every_host_value_nan", nothing, every_host_value_nan, steady_time, any_end},
    {"peer_values_nan_and_zero", nothing, peer_values_odd, steady_time, completes},
    // Keys and the host's delivery.
    {"random_key_events", nothing, random_key_events, steady_time, any_end},
    {"ctrl_e_storm", nothing, ctrl_e_storm, steady_time, any_end},
    {"nested_delivery", nested_delivery, no_tick, steady_time, completes},
    {"nested_delivery_random_keys", nested_delivery, random_key_events, steady_time, any_end},
    {"nested_delivery_ctrl_e_storm", nested_delivery, ctrl_e_storm, steady_time, any_end},
    {"deferred_delivery", deferred_delivery, deliver_deferred, steady_time, completes},
};

void PrintTo(const FaultMode& mode, std::ostream* os) {
    *os << mode.name;
}

class Faults : public ::testing::TestWithParam<FaultMode> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(rig_load()) << g_rig.error;
        watch_reset();
        g_random = 0x2545F491u;
        engine_world_reset(calls_to_run);
        host_set(tok_count, 4.0);
        watch_peer_start();
    }
    void TearDown() override {
        keyboard_close();
        rig_unload();
    }
};

void expect_unwired() {
    EXPECT_EQ(g_host.periodic, nullptr);
    EXPECT_EQ(g_host.periodic_registrations, 0);
    EXPECT_EQ(g_host.key_handler, nullptr);
    EXPECT_EQ(g_host.key_handler_registrations, 0);
    const int hooks = keyboard_hook_count(); // -1: not countable here
    EXPECT_LE(hooks, 0);
}

TEST_P(Faults, ModuleKeepsItsInvariants) {
    const FaultMode& mode = GetParam();
    if (mode.at_tick == ctrl_e_storm) {
        ASSERT_TRUE(keyboard_open()) << "no keyboard focus for the bench's window";
    }
    mode.setup();
    rig_init();
    for (int tick = 0; tick < ticks; ++tick) {
        engine_world_tick(tick);
        mode.at_tick(tick);
        if (tick == arm_tick) {
            host_key_event(ev_auto_start);
        }
        host_tick(mode.time(tick));
        watch_host_log();
        ASSERT_EQ(g_watch.breaks, 0u) << "tick " << tick << ": " << g_watch.first;
        ASSERT_EQ(g_peer.violations, 0u) << "tick " << tick << ": " << g_peer.violation;
        peer_clear_log();
    }
    EXPECT_LE(g_host.max_nesting, 1) << "a raised event led to another nested one";
    rig_deinit();
    expect_unwired();
    if (mode.completes) {
        // A fault the module rides out: the whole start still comes, and EnergR goes back to 0.
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(host_get(tok_running[n]), 1.0) << "engine " << n;
        }
        const NamedVar* energr = host_named("EnergR");
        ASSERT_NE(energr, nullptr);
        EXPECT_GE(energr->sets, 2);
        EXPECT_EQ(energr->value, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Faults, ::testing::ValuesIn(fault_modes),
                         [](const ::testing::TestParamInfo<FaultMode>& info) {
                             return std::string(info.param.name);
                         });

// module_init and module_deinit, 10,000 times over, with a connection and a step in each life:
// afterwards nothing stays registered or hooked, and the keyboard is the pilot's again.
TEST(FaultsLifecycle, InitDeinitCycledTenThousandTimes) {
    ASSERT_TRUE(rig_load()) << g_rig.error;
    watch_reset();
    watch_peer_start();
    host_set(tok_count, 4.0);
    for (int i = 0; i < 10000; ++i) {
        rig_init();
        host_tick(i * 0.1);
        host_tick(i * 0.1 + 0.05);
        if (i % 100 == 0) {
            host_key_event(ev_auto_start);
        }
        rig_deinit();
        watch_host_log();
    }
    EXPECT_EQ(g_watch.breaks, 0u) << g_watch.first;
    EXPECT_EQ(g_peer.violations, 0u) << g_peer.violation;
    expect_unwired();

    // The keyboard: Ctrl+E is swallowed while the module is wired, and reaches the window
    // again once it is not, so no hook of the 10,000 lives stayed behind.
    const KeyboardProbe& probe = keyboard_delivered();
    if (keyboard_open()) {
        auto ctrl_e = [] {
            keyboard_type(vk_control, true);
            keyboard_type(vk_e, true);
            keyboard_type(vk_e, false);
            keyboard_type(vk_control, false);
        };
        ctrl_e();
        EXPECT_EQ(probe.delivered_downs[vk_e], 1);
        rig_init();
        ctrl_e();
        EXPECT_EQ(probe.delivered_downs[vk_e], 1) << "Ctrl+E passed the module's hook";
        rig_deinit();
        ctrl_e();
        EXPECT_EQ(probe.delivered_downs[vk_e], 2) << "a hook stayed after module_deinit";
        keyboard_close();
    } else {
        ADD_FAILURE() << "no keyboard focus for the bench's window";
    }
    rig_unload();
}

// ---- The host's floating-point state, and calls into the module inside its call outs -------

// MXCSR states: the default (every exception masked, round to nearest, no FTZ, no DAZ); a host
// that calls with every exception unmasked, flush-to-zero (bit 15), round toward zero (bits 13
// and 14) and denormals-are-zero (bit 6); and the invalid (bit 7) and precision (bit 12)
// exceptions unmasked, as foreign code may leave them.
constexpr uint32_t plain_mxcsr = 0x1F80;
constexpr uint32_t hostile_mxcsr = 0xE040;
constexpr uint32_t invalid_unmasked_mxcsr = plain_mxcsr & ~0x1080u;

// Each control field changed alone, then all of them with every exception masked (what foreign
// code may leave behind: these change the bytes, on every processor and under qemu).
struct FpField {
    const char* what;
    uint32_t mxcsr;
};
const FpField fp_fields[] = {
    {"round down", plain_mxcsr | 0x2000},         {"round up", plain_mxcsr | 0x4000},
    {"round toward zero", plain_mxcsr | 0x6000},  {"flush-to-zero", plain_mxcsr | 0x8000},
    {"denormals-are-zero", plain_mxcsr | 0x0040}, {"round toward zero, FTZ and DAZ", 0xFFC0},
};

// A whole start as the module's interfaces show it: every record of every exchange and every
// call of a host service, with its numbers. A start traced against another keeps none of them,
// only where it first parts from the other's.
template <typename T> struct TraceLog {
    std::vector<T> kept;
    size_t count;
    long parts_at = -1; // the first entry unlike the other start's (-1: none)

    template <typename Same> void add(const T& entry, const TraceLog* against, Same same) {
        if (against == nullptr) {
            kept.push_back(entry);
        } else if (parts_at < 0 &&
                   (count >= against->kept.size() || !same(entry, against->kept[count]))) {
            parts_at = static_cast<long>(count);
        }
        ++count;
    }
    void end(const TraceLog* against) {
        if (against != nullptr && parts_at < 0 && count != against->kept.size()) {
            parts_at = static_cast<long>(count);
        }
    }
};

struct StartTrace {
    TraceLog<PeerRecordLog> records;
    TraceLog<HostCall> calls;
    int mxcsr_changes;
    int traps;      // floating-point traps raised (a processor that raises them only)
    int trap_flags; // call outs that found the flag of an unmasked exception raised
    bool all_running;
};

bool same_record(const PeerRecordLog& a, const PeerRecordLog& b) {
    return a.exchange == b.exchange && a.type == b.type && a.offset == b.offset &&
           a.size == b.size && std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

bool same_call(const HostCall& a, const HostCall& b) {
    return a.kind == b.kind && a.a == b.a && a.b == b.b && a.c == b.c &&
           std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

// What a disturbed start does besides: the host's MXCSR for every call into the module, the
// MXCSR that foreign code leaves behind inside the module's call outs, and other knobs of the
// stand-ins, set after the world and before module_init.
struct Disturbance {
    std::string what;
    uint32_t call_mxcsr;  // the host's, for every call into the module
    uint32_t peer_leaves; // the add-on's window procedure, after each 0x482 (0: what it found)
    uint32_t host_leaves; // refresh_var, set_named_var and raise_key_event (0: what they found)
    void (*setup)();
};

// The start's world: the add-on's k factor and scaler, the simulator's time of each call, and
// NaN values where the module compares the host's (the arm-check and firing-check variables,
// and the simulator time now and then).
struct FpStartCase {
    const char* what;
    double k_factor;
    uint16_t scaler;
    double (*time)(int tick);
    int calls; // periodic calls: room for the whole start
    bool nan_host_values;
};

struct TracedRun {
    const FpStartCase* start;
    StartTrace* trace;
    const StartTrace* against; // null: keep the whole trace
};

void run_traced_start(void* context) {
    const TracedRun& run = *static_cast<const TracedRun*>(context);
    rig_init();
    for (int tick = 0; tick < run.start->calls; ++tick) {
        engine_world_tick(tick);
        if (tick == arm_tick) {
            host_key_event(ev_auto_start);
        }
        host_tick(run.start->time(tick));
        StartTrace& t = *run.trace;
        for (int i = 0; i < g_peer.log_count; ++i) {
            t.records.add(g_peer.log[i], run.against ? &run.against->records : nullptr,
                          same_record);
        }
        for (int i = 0; i < g_host.log_count; ++i) {
            t.calls.add(g_host.log[i], run.against ? &run.against->calls : nullptr, same_call);
        }
        peer_clear_log();
        host_clear_log();
    }
    rig_deinit();
}

StartTrace traced_start(const Disturbance& d, const FpStartCase& c,
                        const StartTrace* against = nullptr) {
    StartTrace trace{};
    EXPECT_TRUE(rig_load()) << g_rig.error;
    engine_world_reset(calls_to_run);
    host_set(tok_count, 4.0);
    if (c.nan_host_values) {
        host_set(tok_arm_check, nan_value);
        for (int n = 1; n <= 4; ++n) {
            host_set(tok_firing_check[n], nan_value);
        }
    }
    watch_peer_start();
    peer_put_double(off_k_factor, c.k_factor);
    peer_put16(off_scaler, c.scaler);
    g_host.call_mxcsr = d.call_mxcsr;
    g_peer.knobs.leave_mxcsr = d.peer_leaves;
    g_host.knobs.leave_mxcsr = d.host_leaves;
    d.setup();
    TracedRun run{&c, &trace, against};
    // Natively a trap ends the start where it came: the module is left mid-call, and unloaded.
    trace.traps = fp_traps_in(run_traced_start, &run);
    trace.records.end(against ? &against->records : nullptr);
    trace.calls.end(against ? &against->calls : nullptr);
    trace.mxcsr_changes = g_host.mxcsr_changes;
    trace.trap_flags = g_host.trap_flags + static_cast<int>(g_peer.trap_flags);
    trace.all_running = true;
    for (int n = 1; n <= 4; ++n) {
        trace.all_running = trace.all_running && host_get(tok_running[n]) == 1.0;
    }
    g_host.call_mxcsr = 0;
    g_host.knobs = HostKnobs{};
    g_peer.knobs = PeerKnobs{};
    rig_unload();
    return trace;
}

// A disturbed start, traced against the undisturbed one: no trap and no flag of one, the host's
// MXCSR kept, and every record and host call the same, bit for bit (the first difference reported).
void expect_same_start(const StartTrace& disturbed, const StartTrace& plain) {
    EXPECT_EQ(disturbed.traps, 0) << "a floating-point trap: the module computed in a state not "
                                     "its own";
    EXPECT_EQ(disturbed.trap_flags, 0)
        << "the flag of an unmasked exception at a call out: the module computed in a state not "
           "its own, in which a processor traps";
    EXPECT_EQ(disturbed.mxcsr_changes, 0);
    EXPECT_EQ(disturbed.records.parts_at, -1)
        << "the records part at record " << disturbed.records.parts_at << " (of "
        << plain.records.count << " undisturbed, " << disturbed.records.count << " disturbed)";
    EXPECT_EQ(disturbed.calls.parts_at, -1)
        << "the host calls part at call " << disturbed.calls.parts_at << " (of "
        << plain.calls.count << " undisturbed, " << disturbed.calls.count << " disturbed)";
}

// A periodic call made inside a phase-1 exchange: it makes no host call and no exchange.
CallsInside g_nested;

void update_inside_0x482() {
    g_nested.make(update_now);
}

const Disturbance undisturbed{"undisturbed", plain_mxcsr, 0, 0, nothing};

// Each control field alone and all together, from each side: the host's calls, the add-on, the
// host's services. Then the trap rows: every exception unmasked in the host's calls, and the
// invalid and precision exceptions left unmasked inside the call outs (a processor traps where
// the module computes in such a state; qemu only sets the flags). Then a periodic call inside
// an exchange.
std::vector<Disturbance> fp_disturbances() {
    std::vector<Disturbance> all;
    for (const FpField& f : fp_fields) {
        const std::string field = f.what;
        all.push_back({"a host that calls with " + field, f.mxcsr, 0, 0, nothing});
        all.push_back(
            {"the add-on leaves " + field + " inside 0x482", plain_mxcsr, f.mxcsr, 0, nothing});
        all.push_back({"refresh_var, set_named_var and raise_key_event leave " + field, plain_mxcsr,
                       0, f.mxcsr, nothing});
    }
    all.push_back({"a host that calls with every exception unmasked, FTZ, DAZ and round toward "
                   "zero",
                   hostile_mxcsr, 0, 0, nothing});
    all.push_back({"the add-on leaves the invalid and precision exceptions unmasked inside 0x482",
                   plain_mxcsr, invalid_unmasked_mxcsr, 0, nothing});
    all.push_back({"refresh_var, set_named_var and raise_key_event leave the invalid and "
                   "precision exceptions unmasked",
                   plain_mxcsr, 0, invalid_unmasked_mxcsr, nothing});
    all.push_back({"the add-on calls on_update inside a phase-1 0x482", plain_mxcsr, 0, 0, [] {
                       g_nested = CallsInside{};
                       g_peer.knobs.reenter_at = 41;
                       g_peer.knobs.reenter = update_inside_0x482;
                   }});
    return all;
}

// 60 calls a second: two calls to a step, so that the pacing adds call times up.
double sixty_a_second(int tick) {
    return 10.0 + tick / 60.0;
}

// The same with every call up to 4 ms late, by an amount of its own.
double jittered_time(int tick) {
    const uint32_t h = static_cast<uint32_t>(tick) * 2654435761u;
    return sixty_a_second(tick) + (h >> 22) * (0.004 / 1024);
}

// Jittered, and the simulator's time leaping ahead three times (a pause ended, a slew), each time
// to more than twice what it was: the time since the previous call is then no exact difference,
// and rounds as the floating-point state says.
double leaping_time(int tick) {
    return jittered_time(tick) + (tick >= 160 ? 17.3 : 0.0) + (tick >= 900 ? 43.7 : 0.0) +
           (tick >= 1800 ? 111.9 : 0.0);
}

// Jittered, and NaN at every seventh call.
double jittered_time_nan_now_and_then(int tick) {
    return tick % 7 == 3 ? nan_value : jittered_time(tick);
}

// Whatever floating-point state the host calls with or foreign code leaves behind inside the
// module's call outs, and with a periodic call made inside an exchange: the same start, bit for
// bit, as an undisturbed one, and the host finds its own state after every call. With k factor
// 0 and scaler 0 the module divides by zero and computes 0/0, which would trap in a state with
// unmasked exceptions; with NaN host values it compares NaNs, which traps where the invalid
// exception is unmasked.
TEST(FaultsHostFpState, SameStartHoweverDisturbedAndTheHostsMxcsrKept) {
    const FpStartCase cases[] = {
        {"k factor 0, scaler 0", 0.0, 0, steady_time, ticks, false},
        {"k factor 1, scaler 16384", 1.0, 16384, steady_time, ticks, false},
        {"k factor 1, scaler 1600", 1.0, 1600, steady_time, ticks, false},
        {"60 calls a second", 1.0, 16384, sixty_a_second, 2 * ticks, false},
        {"60 calls a second, jittered, scaler 1600", 1.0, 1600, jittered_time, 2 * ticks, false},
        {"60 calls a second, jittered, the time leaping ahead", 1.0, 16384, leaping_time, 2 * ticks,
         false},
        {"jittered, NaN arm-check, firing-check and now and then time values", 1.0, 16384,
         jittered_time_nan_now_and_then, 3 * ticks, true},
    };
    const std::vector<Disturbance> disturbances = fp_disturbances();
    for (const FpStartCase& c : cases) {
        SCOPED_TRACE(c.what);
        const StartTrace plain = traced_start(undisturbed, c);
        EXPECT_TRUE(plain.all_running);
        EXPECT_EQ(plain.mxcsr_changes, 0);
        EXPECT_EQ(plain.traps + plain.trap_flags, 0);
        for (const Disturbance& d : disturbances) {
            SCOPED_TRACE(d.what);
            expect_same_start(traced_start(d, c, &plain), plain);
        }
        EXPECT_EQ(g_nested.calls, 1);
        EXPECT_EQ(g_nested.host_calls, 0);
        EXPECT_EQ(g_nested.exchanges, 0u);
    }
}

// The trap catcher itself: a NaN compared where the invalid exception is unmasked is a trap
// caught, on a processor that raises traps. Under qemu-user none is raised (the run's line says
// so), and the tests see the flags such a trap leaves instead.
void compare_nan_unmasked(void* result) {
    volatile double nan = nan_value;
    _mm_setcsr(invalid_unmasked_mxcsr);
    *static_cast<bool*>(result) = nan < 1.0;
}

TEST(FaultsHostFpState, TrapsAreCaught) {
    const uint32_t own = _mm_getcsr();
    bool less = true;
    const int traps = fp_traps_in(compare_nan_unmasked, &less);
    EXPECT_EQ(_mm_getcsr(), own);
    EXPECT_LE(traps, 1);
    const char* route = std::getenv("ES_ROUTE");
    if (traps == 0) {
        EXPECT_FALSE(less);
        if (route == nullptr || std::strcmp(route, "native") != 0) {
            GTEST_SKIP() << "no floating-point trap raised here (an emulated processor): the trap "
                            "rows of the fault tests show the flags a trap leaves instead";
        }
        ADD_FAILURE() << "no trap caught on a processor that raises them";
    }
}

// ---- module_deinit inside a call out --------------------------------------------------------

// module_deinit made inside one of the module's call outs during a start: the on_update that
// made the call makes no host call and no exchange after it.
struct DeinitInside {
    int calls;
    HostCall trigger; // the host's latest logged call when it came
    int log_after;    // the host's log and the add-on's exchanges right after it
    uint32_t exchanges_after;
};
DeinitInside g_deinit;

void deinit_inside() {
    if (g_host.log_count > 0) {
        g_deinit.trigger = g_host.log[g_host.log_count - 1];
    }
    rig_deinit();
    ++g_deinit.calls;
    g_deinit.log_after = g_host.log_count;
    g_deinit.exchanges_after = g_peer.exchanges;
}

struct DeinitCase {
    const char* what;
    void (*setup)();
    bool inside_host_call; // then `trigger` is the call it came in
    HostCallKind trigger;
    uint32_t event; // raise_key_event's event
};

TEST(FaultsReentry, DeinitInsideACallOutEndsThatUpdate) {
    const DeinitCase cases[] = {
        {"inside raise_key_event during a hold step",
         [] {
             g_host.knobs.reenter_kind = HostCallKind::raise_key_event;
             g_host.knobs.reenter_at = 3; // 0x102C1 and 0x101A4 at arming, then the first hold step
             g_host.knobs.reenter = deinit_inside;
         },
         true, HostCallKind::raise_key_event, ev_hold[3]},
        {"inside set_named_var, EnergR 0.0 at the first phase-3 step",
         [] {
             g_host.knobs.reenter_kind = HostCallKind::set_named_var;
             g_host.knobs.reenter_at = 2;
             g_host.knobs.reenter = deinit_inside;
         },
         true, HostCallKind::set_named_var, 0},
        {"inside the reads of a hold step's 0x482",
         [] {
             g_peer.knobs.reenter_at = 401;
             g_peer.knobs.reenter = deinit_inside;
         },
         false, HostCallKind::refresh_var, 0},
    };
    for (const DeinitCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(rig_load()) << g_rig.error;
        engine_world_reset(calls_to_run);
        host_set(tok_count, 4.0);
        watch_peer_start();
        g_deinit = DeinitInside{};
        c.setup();
        rig_init();
        for (int tick = 0; tick < ticks && g_deinit.calls == 0; ++tick) {
            engine_world_tick(tick);
            if (tick == arm_tick) {
                host_key_event(ev_auto_start);
            }
            host_tick(steady_time(tick));
        }
        ASSERT_EQ(g_deinit.calls, 1);
        EXPECT_EQ(g_host.log_count, g_deinit.log_after) << "a host call after module_deinit";
        EXPECT_EQ(g_peer.exchanges, g_deinit.exchanges_after) << "an exchange after it";
        if (c.inside_host_call) {
            EXPECT_EQ(g_deinit.trigger.kind, c.trigger);
            if (c.event != 0) {
                EXPECT_EQ(g_deinit.trigger.a, c.event);
            }
        }
        EXPECT_EQ(g_host.periodic, nullptr);
        EXPECT_EQ(g_host.key_handler, nullptr);
        rig_unload();
    }
}

// module_deinit and module_init inside the connection check of the first attempt, then no
// add-on: the attempt so cut short counts no failure, and the module gives up at the sixth
// failed attempt of its new life. An add-on that comes back after five is found; after six it
// is not.
struct GiveUpCase {
    int failed;
    bool found;
};

TEST(FaultsReentry, DeinitAndInitInsideAConnectionCheckCountNoFailure) {
    const GiveUpCase cases[] = {{5, true}, {6, false}};
    for (const GiveUpCase& c : cases) {
        SCOPED_TRACE(c.failed);
        ASSERT_TRUE(rig_load()) << g_rig.error;
        watch_peer_start();
        g_peer.knobs.reenter_at = 2; // open, then the connection check
        g_peer.knobs.reenter = deinit_then_init;
        rig_init();
        host_tick(1.0);
        EXPECT_EQ(g_peer.exchanges, 2u);
        peer_vanish();
        for (int i = 1; i <= c.failed; ++i) {
            host_tick(1.0 + i);
        }
        peer_appear();
        const uint32_t before = g_peer.exchanges;
        host_tick(20.0);
        EXPECT_EQ(g_peer.exchanges > before, c.found);
        rig_unload();
    }
}

// Ctrl+E typed while the thread's state is hostile, with a NaN arm-check value for the arming
// to compare: armed and swallowed, and the state as it was after every keystroke.
TEST(FaultsHostFpState, CtrlEUnderAHostileMxcsr) {
    ASSERT_TRUE(rig_load()) << g_rig.error;
    host_set(tok_count, 4.0);
    host_set(tok_arm_check, nan_value);
    rig_init();
    const KeyboardProbe& probe = keyboard_delivered();
    ASSERT_TRUE(keyboard_open()) << "no keyboard focus for the bench's window";
    const struct {
        uint8_t vk;
        bool down;
    } keys[] = {{vk_control, true}, {vk_e, true}, {vk_e, false}, {vk_control, false}};
    for (const auto& k : keys) {
        const uint32_t own = _mm_getcsr();
        _mm_setcsr(hostile_mxcsr);
        keyboard_type(k.vk, k.down);
        const uint32_t after = _mm_getcsr();
        _mm_setcsr(own);
        EXPECT_EQ(after, hostile_mxcsr) << "key 0x" << std::hex << int{k.vk};
    }
    keyboard_close();
    EXPECT_EQ(probe.delivered_downs[vk_e], 0) << "Ctrl+E passed the module's hook";
    uint32_t events[16];
    const int n = host_raised_events(events, 16);
    EXPECT_GE(n, 1);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(events[i], ev_arming) << i;
    }
    rig_unload();
}

} // namespace
