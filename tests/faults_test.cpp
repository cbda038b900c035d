// Faults from every side at once, in the manner of a fault-mode list: one scenario body, an
// automatic start of four engines in a small simulated world, run once per fault mode; each
// mode breaks the add-on, the simulator's values, the pilot's keys or the host's delivery.
// Whatever breaks, the module does not crash, sends only well-formed blocks of offsets in the
// offset map with finite doubles, raises only catalogue events, leaves the add-on's protocol
// intact and, after module_deinit, holds no registration, hook or memory.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "fsuipc/link.h"
#include "module/catalogue.h"
#include "standin/engine_world.h"
#include "standin/fixture.h"
#include "standin/watch.h"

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
};

double steady_time(int tick) {
    return 10.0 + tick * 0.03;
}

void nothing() {}
void no_tick(int) {}

// The corrupt-reply modes, for every kind, starting with the open or after it.
template <PeerCorruption kind, uint32_t from, uint32_t record> void corrupt() {
    g_peer.corruption = kind;
    g_peer.corrupt_from = from;
    g_peer.corrupt_record = record;
    g_peer.garbage_seed = 12345;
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
        peer_put_double(speed_offset.at[3], 90.0);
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
    host_set(token::engine_count, static_cast<double>(num) / den);
}

void engine_count_nan(int) {
    host_set(token::engine_count, nan_value);
}

void engine_count_changing(int tick) {
    static const double counts[] = {4.0, 2.0, 3.0, nan_value, 1.0, 0.0, 4.0, 2.5, 5.0, 4.0};
    host_set(token::engine_count, counts[(tick / 37) % 10]);
}

template <int which> void running_value(int) {
    static const double values[] = {nan_value, -0.0, 0.5, inf_value};
    for (int n = 1; n <= 4; ++n) {
        host_set(token::engine_running.at[n], values[which]);
    }
}

void running_values_flickering(int tick) {
    for (int n = 1; n <= 4; ++n) {
        host_set(token::engine_running.at[n], (tick + n) % 3 == 0 ? nan_value : 0.0);
    }
}

void every_host_value_nan(int) {
    for (uint32_t t = 0; t < host_token_limit; ++t) {
        if (t != token::sim_time) {
            host_set(t, nan_value);
        }
    }
}

void peer_values_odd(int tick) {
    peer_put_double(k_factor_offset, tick % 2 ? 0.0 : nan_value);
    peer_put16(scaler_offset, 0);
    peer_put_double(speed_offset.at[3], -inf_value);
}

uint32_t random_event() {
    static const uint32_t known[] = {key::open_sequence,       key::select_engine_1,
                                     key::select_engine_1 + 1, key::select_engine_1 + 2,
                                     key::select_engine_1 + 3, key::confirm,
                                     key::start_key,           key::auto_start,
                                     key::select_engine_1 + 4, key::select_engine_1 - 1};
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
    const int last = arm_tick + (bench_real_keyboard() ? 30 : 1500);
    if (tick == arm_tick) {
        bench_key(vk_control, true);
    }
    if (tick >= arm_tick && tick < last) {
        bench_key(vk_e, true);
        bench_key(vk_e, tick % 2 == 0); // auto-repeat or up
        bench_key(vk_e, false);
    }
    if (tick == last) {
        bench_key(vk_control, false);
    }
}

// The add-on's window procedure calls into the module inside 0x482: in the reads of a phase-1
// step of engine 3.
template <void (*calls)()> void reenter_mid_start() {
    g_peer.reenter_at = 41;
    g_peer.reenter = calls;
}

void deinit() {
    rig_deinit();
}

void deinit_then_init() {
    rig_deinit();
    rig_init();
}

void engine_running_before_start() {
    host_set(token::engine_running.at[3], 1.0);
    host_set(token::engine_running.at[1], 1.0);
}

const FaultMode fault_modes[] = {
    {"none", nothing, no_tick, steady_time},
    // The add-on.
    {"peer_absent", [] { peer_stop(); }, no_tick, steady_time},
    {"peer_refuses", [] { g_peer.refuse = true; }, no_tick, steady_time},
    {"peer_refuses_mid_start", [] { g_peer.refuse_from = 60; }, no_tick, steady_time},
    {"peer_refuses_once_at_open", [] { g_peer.refuse_only = 1; }, no_tick, steady_time},
    {"peer_refuses_once_mid_start", [] { g_peer.refuse_only = 40; }, no_tick, steady_time},
    {"peer_vanishes_at_open", nothing, vanish_at<0>, steady_time},
    {"peer_vanishes_mid_start", nothing, vanish_at<250>, steady_time},
    {"peer_vanishes_and_returns", nothing, vanish_and_return, steady_time},
    {"peer_too_old", [] { g_peer.version = link_min_peer_version - 1; }, no_tick, steady_time},
    {"peer_of_another_sim", [] { g_peer.sim_word = 0x12340004; }, no_tick, steady_time},
    {"peer_of_sim_code_7", [] { g_peer.sim_word = (link_peer_mark << 16) | 7; }, no_tick,
     steady_time},
    {"peer_calls_deinit_inside_0x482", reenter_mid_start<deinit>, no_tick, steady_time},
    {"peer_calls_deinit_then_init_inside_0x482", reenter_mid_start<deinit_then_init>, no_tick,
     steady_time},
    {"reply_bad_type_at_open", corrupt<PeerCorruption::bad_type, 1, 0>, no_tick, steady_time},
    {"reply_bad_type", corrupt<PeerCorruption::bad_type, 3, 1>, no_tick, steady_time},
    {"reply_huge_size_at_open", corrupt<PeerCorruption::huge_size, 1, 1>, no_tick, steady_time},
    {"reply_huge_size", corrupt<PeerCorruption::huge_size, 3, 0>, no_tick, steady_time},
    {"reply_past_end_size", corrupt<PeerCorruption::past_end_size, 3, 2>, no_tick, steady_time},
    {"reply_past_end_at_open", corrupt<PeerCorruption::past_end_size, 1, 0>, no_tick, steady_time},
    {"reply_destination_at_open", corrupt<PeerCorruption::destination, 1, 0>, no_tick, steady_time},
    {"reply_destination", corrupt<PeerCorruption::destination, 3, 1>, no_tick, steady_time},
    {"reply_terminator", corrupt<PeerCorruption::terminator, 1, 0>, no_tick, steady_time},
    {"reply_garbage_at_open", corrupt<PeerCorruption::garbage, 1, 0>, no_tick, steady_time},
    {"reply_garbage", corrupt<PeerCorruption::garbage, 3, 1>, no_tick, steady_time},
    // Simulator time.
    {"time_nan_now_and_then", nothing, no_tick, nan_time<7>},
    {"time_nan_always", nothing, no_tick, nan_time<1>},
    {"time_infinite", nothing, no_tick, infinite_time},
    {"time_huge", nothing, no_tick, huge_time},
    {"time_going_back", nothing, no_tick, time_going_back},
    {"time_standing_still", nothing, no_tick, time_standing_still},
    {"time_in_tiny_steps", nothing, no_tick, time_in_tiny_steps},
    // Engine count.
    {"engine_count_0", nothing, engine_count<0, 1>, steady_time},
    {"engine_count_2_5", nothing, engine_count<5, 2>, steady_time},
    {"engine_count_5", nothing, engine_count<5, 1>, steady_time},
    {"engine_count_nan", nothing, engine_count_nan, steady_time},
    {"engine_count_changing", nothing, engine_count_changing, steady_time},
    // Running values.
    {"running_nan", nothing, running_value<0>, steady_time},
    {"running_minus_zero", nothing, running_value<1>, steady_time},
    {"running_half", nothing, running_value<2>, steady_time},
    {"running_infinite", nothing, running_value<3>, steady_time},
    {"running_flickering", nothing, running_values_flickering, steady_time},
    {"two_running_before_start", engine_running_before_start, no_tick, steady_time},
    {"every_host_value_nan", nothing, every_host_value_nan, steady_time},
    {"peer_values_nan_and_zero", nothing, peer_values_odd, steady_time},
    // Keys and the host's delivery.
    {"random_key_events", nothing, random_key_events, steady_time},
    {"ctrl_e_storm", nothing, ctrl_e_storm, steady_time},
    {"nested_delivery", nested_delivery, no_tick, steady_time},
    {"nested_delivery_random_keys", nested_delivery, random_key_events, steady_time},
    {"nested_delivery_ctrl_e_storm", nested_delivery, ctrl_e_storm, steady_time},
    {"deferred_delivery", deferred_delivery, deliver_deferred, steady_time},
};

// The modes after which a whole start must still come.
bool must_complete(const char* name) {
    static const char* const names[] = {"none",
                                        "peer_refuses_once_at_open",
                                        "peer_refuses_once_mid_start",
                                        "peer_calls_deinit_then_init_inside_0x482",
                                        "reply_bad_type",
                                        "reply_past_end_size",
                                        "reply_destination",
                                        "reply_terminator",
                                        "reply_garbage",
                                        "time_infinite",
                                        "time_going_back",
                                        "two_running_before_start",
                                        "peer_values_nan_and_zero",
                                        "nested_delivery",
                                        "deferred_delivery"};
    for (const char* n : names) {
        if (std::strcmp(n, name) == 0) {
            return true;
        }
    }
    return false;
}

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
        host_set(token::engine_count, 4.0);
        watch_peer_start();
    }
    void TearDown() override {
        bench_keyboard_close();
        rig_unload();
    }
};

void expect_unwired() {
    EXPECT_EQ(g_host.periodic, nullptr);
    EXPECT_EQ(g_host.periodic_registrations, 0);
    EXPECT_EQ(g_host.key_handler, nullptr);
    EXPECT_EQ(g_host.key_handler_registrations, 0);
    const int hooks = bench_hook_count(); // -1: not countable here
    EXPECT_LE(hooks, 0);
}

TEST_P(Faults, ModuleKeepsItsInvariants) {
    const FaultMode& mode = GetParam();
    KeyboardProbe probe;
    if (mode.at_tick == ctrl_e_storm) {
        ASSERT_TRUE(bench_keyboard_open(&probe)) << "no keyboard focus for the bench's window";
    }
    mode.setup();
    rig_init();
    for (int tick = 0; tick < ticks; ++tick) {
        engine_world_tick(tick);
        mode.at_tick(tick);
        if (tick == arm_tick) {
            host_key_event(key::auto_start);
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
    if (must_complete(mode.name)) {
        // A fault the module rides out: the whole start still comes, and EnergR goes back to 0.
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(host_get(token::engine_running.at[n]), 1.0) << "engine " << n;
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
    host_set(token::engine_count, 4.0);
    for (int i = 0; i < 10000; ++i) {
        rig_init();
        host_tick(i * 0.1);
        host_tick(i * 0.1 + 0.05);
        if (i % 100 == 0) {
            host_key_event(key::auto_start);
        }
        rig_deinit();
        watch_host_log();
    }
    EXPECT_EQ(g_watch.breaks, 0u) << g_watch.first;
    EXPECT_EQ(g_peer.violations, 0u) << g_peer.violation;
    expect_unwired();

    // The keyboard: Ctrl+E is swallowed while the module is wired, and reaches the window
    // again once it is not, so no hook of the 10,000 lives stayed behind.
    KeyboardProbe probe;
    if (bench_keyboard_open(&probe)) {
        auto ctrl_e = [] {
            bench_key(vk_control, true);
            bench_key(vk_e, true);
            bench_key(vk_e, false);
            bench_key(vk_control, false);
        };
        ctrl_e();
        EXPECT_EQ(probe.delivered_downs[vk_e], 1);
        rig_init();
        ctrl_e();
        EXPECT_EQ(probe.delivered_downs[vk_e], 1) << "Ctrl+E passed the module's hook";
        rig_deinit();
        ctrl_e();
        EXPECT_EQ(probe.delivered_downs[vk_e], 2) << "a hook stayed after module_deinit";
        bench_keyboard_close();
    } else {
        ADD_FAILURE() << "no keyboard focus for the bench's window";
    }
    rig_unload();
}

// ---- The host's floating-point state -------------------------------------------------------

// Every SSE exception unmasked, flush-to-zero (bit 15), round toward zero (bits 13 and 14) and
// denormals-are-zero (bit 6); and the default state.
constexpr uint32_t hostile_mxcsr = 0xE040;
constexpr uint32_t plain_mxcsr = 0x1F80;

// valgrind's simulated CPU keeps no rounding or flush mode (it reads back what it supports, not
// what was set): there these tests can show nothing, and the memcheck run skips them.
bool cpu_keeps_mxcsr() {
    const uint32_t own = _mm_getcsr();
    _mm_setcsr(hostile_mxcsr);
    const uint32_t kept = _mm_getcsr();
    _mm_setcsr(own);
    return kept == hostile_mxcsr;
}

// A whole start as the module's interfaces show it: every record of every exchange and every
// call of a host service, with its numbers.
struct StartTrace {
    std::vector<PeerRecordLog> records;
    std::vector<HostCall> calls;
    int mxcsr_changes;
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

StartTrace traced_start(uint32_t mxcsr, double k_factor, uint16_t scaler) {
    StartTrace trace{};
    EXPECT_TRUE(rig_load()) << g_rig.error;
    engine_world_reset(calls_to_run);
    host_set(token::engine_count, 4.0);
    watch_peer_start();
    peer_put_double(k_factor_offset, k_factor);
    peer_put16(scaler_offset, scaler);
    g_host.call_mxcsr = mxcsr;
    rig_init();
    for (int tick = 0; tick < ticks; ++tick) {
        engine_world_tick(tick);
        if (tick == arm_tick) {
            host_key_event(key::auto_start);
        }
        host_tick(steady_time(tick));
        trace.records.insert(trace.records.end(), g_peer.log, g_peer.log + g_peer.log_count);
        trace.calls.insert(trace.calls.end(), g_host.log, g_host.log + g_host.log_count);
        peer_clear_log();
        host_clear_log();
    }
    rig_deinit();
    trace.mxcsr_changes = g_host.mxcsr_changes;
    trace.all_running = true;
    for (int n = 1; n <= 4; ++n) {
        trace.all_running = trace.all_running && host_get(token::engine_running.at[n]) == 1.0;
    }
    rig_unload();
    return trace;
}

struct FpStartCase {
    const char* what;
    double k_factor;
    uint16_t scaler;
};

// A host that unmasks every exception and sets flush-to-zero, denormals-are-zero and round
// toward zero gets the same start, bit for bit, as one in the default state, and finds its own
// state after every call. With k factor 0 and scaler 0 the module divides by zero and computes
// 0/0, which would trap in the host's state.
TEST(FaultsHostFpState, SameStartUnderAHostileMxcsrAndTheHostsMxcsrKept) {
    if (!cpu_keeps_mxcsr()) {
        GTEST_SKIP() << "this CPU keeps no MXCSR modes (valgrind?)";
    }
    const FpStartCase cases[] = {
        {"k factor 0, scaler 0", 0.0, 0},
        {"k factor 1, scaler 16384", 1.0, 16384},
    };
    for (const FpStartCase& c : cases) {
        SCOPED_TRACE(c.what);
        const StartTrace plain = traced_start(plain_mxcsr, c.k_factor, c.scaler);
        const StartTrace hostile = traced_start(hostile_mxcsr, c.k_factor, c.scaler);
        EXPECT_TRUE(plain.all_running);
        EXPECT_EQ(plain.mxcsr_changes, 0);
        EXPECT_EQ(hostile.mxcsr_changes, 0);
        ASSERT_EQ(hostile.records.size(), plain.records.size());
        for (size_t i = 0; i < plain.records.size(); ++i) {
            ASSERT_TRUE(same_record(hostile.records[i], plain.records[i])) << "record " << i;
        }
        ASSERT_EQ(hostile.calls.size(), plain.calls.size());
        for (size_t i = 0; i < plain.calls.size(); ++i) {
            ASSERT_TRUE(same_call(hostile.calls[i], plain.calls[i])) << "host call " << i;
        }
    }
}

// Ctrl+E typed while the thread's state is hostile, with a NaN arm-check value for the arming
// to compare: armed and swallowed, and the state as it was after every keystroke.
TEST(FaultsHostFpState, CtrlEUnderAHostileMxcsr) {
    if (!cpu_keeps_mxcsr()) {
        GTEST_SKIP() << "this CPU keeps no MXCSR modes (valgrind?)";
    }
    ASSERT_TRUE(rig_load()) << g_rig.error;
    host_set(token::engine_count, 4.0);
    host_set(token::arm_check, nan_value);
    rig_init();
    KeyboardProbe probe;
    ASSERT_TRUE(bench_keyboard_open(&probe)) << "no keyboard focus for the bench's window";
    const struct {
        uint8_t vk;
        bool down;
    } keys[] = {{vk_control, true}, {vk_e, true}, {vk_e, false}, {vk_control, false}};
    for (const auto& k : keys) {
        const uint32_t own = _mm_getcsr();
        _mm_setcsr(hostile_mxcsr);
        bench_key(k.vk, k.down);
        const uint32_t after = _mm_getcsr();
        _mm_setcsr(own);
        EXPECT_EQ(after, hostile_mxcsr) << "key 0x" << std::hex << int{k.vk};
    }
    bench_keyboard_close();
    EXPECT_EQ(probe.delivered_downs[vk_e], 0) << "Ctrl+E passed the module's hook";
    uint32_t events[16];
    const int n = host_raised_events(events, 16);
    EXPECT_GE(n, 1);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(events[i], key::arming) << i;
    }
    rig_unload();
}

} // namespace
