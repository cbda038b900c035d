// The periodic callback's frame through the host and the add-on: the connection attempts and
// giving up, the pacing of steps over simulator time, the refreshes of a step and the running
// count behind the key handler's gate. Natively also what only the module's state shows: the
// connection counters, step_dt between steps, switch_count and the auto-start latch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/start_rig.h"

#ifdef ES_MODULE_LINKED_IN
// Where the module is linked into this program (natively), its state can be read.
#include "module/start_state.h"
#include "platform/native.h"
#endif

namespace {

using namespace rig;

class Pacing : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(rig_load()) << g_rig.error; }
    void TearDown() override { rig_unload(); }

    // Whether the call at `time` ran a step: only a step refreshes arm_check_var.
    static bool tick_steps(double time) {
        const uint32_t before = g_host.refresh_counts[tok_arm_check];
        host_tick(time);
        return g_host.refresh_counts[tok_arm_check] != before;
    }

    // The records of every exchange since the log was cleared, one vector per exchange.
    static std::vector<std::vector<Rec>> exchanges_in_log() {
        std::vector<std::vector<Rec>> out;
        uint32_t current = 0;
        for (int i = 0; i < g_peer.log_count; ++i) {
            const PeerRecordLog& r = g_peer.log[i];
            if (out.empty() || r.exchange != current) {
                out.emplace_back();
                current = r.exchange;
            }
            out.back().push_back(Rec{r.type, r.offset, r.size});
        }
        return out;
    }

    static const std::vector<Rec>& open_records() {
        static const std::vector<Rec> open = {{1, 0x3304, 4}, {1, 0x3308, 4}, {2, 0x330A, 2}};
        return open;
    }
    static const std::vector<Rec>& check_records() {
        static const std::vector<Rec> check = {{1, off_connect_check, 2}};
        return check;
    }
};

// ---- The connection --------------------------------------------------------------------

// Six failed attempts, then none: the add-on that appears before call 6 is still found, the
// one that appears later never is, and the key handler's gate closes at the sixth failure.
// (Natively also the counters behind it, call by call, and one window search per attempt.)
TEST_F(Pacing, AbsentAddOnIsTriedSixTimesThenGivenUp) {
    constexpr int never_appears = 10;
    for (const int appears : {6, 7, never_appears}) {
        SCOPED_TRACE(::testing::Message() << "add-on appears before call " << appears);
        ASSERT_TRUE(rig_load()) << g_rig.error;
        host_set(tok_count, 4.0);
        rig_init();
#ifdef ES_MODULE_LINKED_IN
        const int finds = g_native.find_window_calls;
#endif
        for (int call = 1; call <= 9; ++call) {
            SCOPED_TRACE(::testing::Message() << "call " << call);
            if (call == appears) {
                peer_start();
            }
            peer_clear_log();
            host_tick(call);
            // The add-on sees one attempt, call 6's, when it is there by then: connected since.
            const auto exchanges = exchanges_in_log();
            EXPECT_EQ(!exchanges.empty() && exchanges[0] == open_records(),
                      appears == 6 && call == 6);
            const bool connected = appears <= call && appears == 6;
            const bool given_up = !connected && call >= 6;
#ifdef ES_MODULE_LINKED_IN
            EXPECT_EQ(g_start.connected, connected ? 1 : 0);
            EXPECT_EQ(g_start.connect_failures, std::min(call, std::min(appears - 1, 6)));
            EXPECT_EQ(g_start.gave_up, given_up ? 1 : 0);
            EXPECT_EQ(g_native.find_window_calls - finds, std::min(call, 6));
#endif
            host_clear_log();
            host_key_event(ev_auto_start); // given up: the key handler acts on nothing
            const std::vector<uint32_t> events = StartRig::events_in_log();
            EXPECT_EQ(!events.empty() && events.back() == ev_arming, !given_up);
            if (given_up) {
                EXPECT_EQ(events, std::vector<uint32_t>{});
            }
        }
        if (appears != 6) {
            EXPECT_EQ(g_peer.exchanges, 0u);
        }
        EXPECT_EQ(g_peer.violations, 0u) << g_peer.violation;
    }
}

TEST_F(Pacing, ConnectedAtTheFirstCall) {
    peer_start();
    rig_init();
    host_tick(1.0);
    ASSERT_EQ(exchanges_in_log(), (std::vector<std::vector<Rec>>{open_records(), check_records()}));
    EXPECT_EQ(g_peer.record_bytes, 54u + 18u);
    for (int call = 2; call <= 5; ++call) {
        host_tick(call);
    }
    EXPECT_EQ(g_peer.exchanges, 2u);
    EXPECT_EQ(g_peer.violations, 0u) << g_peer.violation;
}

TEST_F(Pacing, CheckReading0ClosesTheLinkForTheNextAttempt) {
    // 0x0AEC reads 0 for the first `zero_calls` calls, then 1.
    struct Case {
        int zero_calls;
        int connects_at; // 0: never, given up
    };
    for (const Case c : {Case{1, 2}, Case{3, 4}, Case{5, 6}, Case{6, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.zero_calls << " calls read 0");
        ASSERT_TRUE(rig_load()) << g_rig.error;
        peer_start();
        peer_put16(off_connect_check, 0);
        rig_init();
        int connected_at = 0;
        for (int call = 1; call <= 9; ++call) {
            if (call == c.zero_calls + 1) {
                peer_put16(off_connect_check, 1);
            }
            peer_clear_log();
            host_tick(call);
            const auto exchanges = exchanges_in_log();
            if (exchanges.empty()) {
                continue;
            }
            // Every attempt opens afresh: the link of the attempt before was closed.
            ASSERT_EQ(exchanges, (std::vector<std::vector<Rec>>{open_records(), check_records()}))
                << "call " << call;
            connected_at = call;
        }
        EXPECT_EQ(connected_at, c.connects_at == 0 ? 6 : c.connects_at);
        EXPECT_EQ(g_peer.exchanges,
                  2u * static_cast<uint32_t>(c.connects_at == 0 ? 6 : c.connects_at));
        EXPECT_EQ(g_peer.violations, 0u) << g_peer.violation;
    }
}

// ---- Pacing --------------------------------------------------------------------------------

TEST_F(Pacing, FirstCallAt100Steps) {
    rig_init();
    EXPECT_TRUE(tick_steps(100.0));
    EXPECT_FALSE(tick_steps(100.02)); // step_dt went back to 0.0 after the first step
    EXPECT_TRUE(tick_steps(100.03));
}

struct Call {
    double time;
    bool step;
    double dt; // step_dt seen by the step
};

struct PacingCase {
    const char* name;
    std::vector<Call> calls; // after a step at 10.00
};

// The step_dt of each step shows in the speed that an engine in the spin-up stage writes:
// 4 k step_dt more at every step, with k 1.0.
TEST_F(Pacing, StepsAndTheirStepDt) {
    const PacingCase cases[] = {
        {"10.02, 10.04",
         {{10.02, false, 0},
          {10.04, true, (10.02 - 10.00) + (10.04 - 10.02)},
          {10.07, true, 10.07 - 10.04}}},
        {"back to 9.00", {{9.00, false, 0}, {9.03, true, 9.03 - 9.00}}},
        {"paused", {{10.00, false, 0}, {10.00, false, 0}, {10.03, true, 10.03 - 10.00}}},
        {"NaN", {{NAN, false, 0}, {10.03, false, 0}, {10.06, true, 10.06 - 10.03}}},
        {"infinite", {{INFINITY, false, 0}, {10.03, false, 0}, {10.06, true, 10.06 - 10.03}}},
        {"minus infinite",
         {{-INFINITY, false, 0}, {10.03, false, 0}, {10.06, true, 10.06 - 10.03}}},
        {"NaN while accumulating",
         {{10.02, false, 0},
          {NAN, false, 0},
          {10.03, false, 0},
          {10.04, true, (10.02 - 10.00) + (10.04 - 10.03)}}},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rig_load()) << g_rig.error;
        peer_start();
        peer_put_double(off_k_factor, 1.0);
        peer_put16(off_scaler, 1600);
        host_set(tok_count, 4.0);
        rig_init();
        ASSERT_TRUE(tick_steps(9.9));
        host_key_event(ev_auto_start);
        ASSERT_TRUE(tick_steps(10.00)); // engine 3's first step: step_dt 0.1
        double spin = 4.0 * (10.00 - 9.9);
        ASSERT_EQ(peer_get_double(0x39B0), spin);
        for (const Call& call : c.calls) {
            SCOPED_TRACE(::testing::Message() << "call at " << call.time);
            ASSERT_EQ(tick_steps(call.time), call.step);
            if (call.step) {
                spin = (4.0 * 1.0) * call.dt + spin;
            }
            ASSERT_EQ(peer_get_double(0x39B0), spin);
        }
        EXPECT_EQ(g_peer.violations, 0u) << g_peer.violation;
    }
}

// ---- One step ------------------------------------------------------------------------------

TEST_F(Pacing, RefreshOrderOfOneStep) {
    peer_start();
    rig_init();
    host_tick(1.0);
    const auto refreshed = [] {
        std::vector<uint32_t> out;
        for (int i = 0; i < g_host.log_count; ++i) {
            if (g_host.log[i].kind == HostCallKind::refresh_var) {
                out.push_back(g_host.log[i].a);
            }
        }
        return out;
    };
    host_clear_log();
    host_tick(2.0);
    EXPECT_EQ(refreshed(), (std::vector<uint32_t>{0x25C, 0x16C, 0x236, 0x240, 0x24A, 0x254, 0x10B,
                                                  0x83, 0xA6, 0xC9, 0xEC}));
    host_clear_log();
    host_tick(2.01); // no step
    EXPECT_EQ(refreshed(), std::vector<uint32_t>{0x25C});
}

struct GateCase {
    double count;
    double running[4];
    bool open;
};

TEST_F(Pacing, RunningSumCountsAllFourEngines) {
    // The key handler acts while the engine count exceeds the running_sum of the latest step.
    const GateCase cases[] = {
        {2.0, {1, 1, 0, 0}, false},
        {2.0, {0, 0, 1, 1}, false}, // engines 3 and 4 count
                                    // though the count is 2
        {2.0, {0, 0, 1, 0}, true},
        {4.0, {1, 1, 1, 0}, true},
        {4.0, {1, 1, 1, 1}, false},
        {3.0, {0.5, 0.5, 0.5, 0.5}, true},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "count " << c.count << ", running " << c.running[0] << " " << c.running[1]
                     << " " << c.running[2] << " " << c.running[3]);
        ASSERT_TRUE(rig_load()) << g_rig.error;
        host_set(tok_count, c.count);
        for (int n = 1; n <= 4; ++n) {
            host_set(tok_running[n], c.running[n - 1]);
        }
        rig_init();
        host_tick(1.0); // a step without the add-on: the sums are kept all the same
        host_clear_log();
        host_key_event(ev_auto_start);
        EXPECT_EQ(!StartRig::events_in_log().empty(), c.open);
    }
}

// Armed but not connected, a step refreshes and sums as ever, runs no phase and chooses no
// engine, and sets step_dt back to 0.0: the first step once connected sees only the time since.
TEST_F(Pacing, StepWhileNotConnectedRunsNoPhaseAndResetsStepDt) {
    host_set(tok_count, 4.0);
    host_set(tok_running[2], 1.0);
    host_set(tok_running[4], 0.5); // engines 1 and 3 marked; 3 comes first
    rig_init();
    host_tick(1.0); // the first failed attempt, and a step
    host_key_event(ev_auto_start);
    host_clear_log();
    ASSERT_TRUE(tick_steps(2.0));                              // armed, not connected
    EXPECT_EQ(g_host.refresh_counts[tok_running[4]], 2u + 1u); // two steps, one key event
    EXPECT_EQ(host_count(HostCallKind::set_named_var), 0);
    EXPECT_EQ(host_count(HostCallKind::raise_key_event), 0);
#ifdef ES_MODULE_LINKED_IN
    EXPECT_EQ(g_start.phase[0], 1);
    EXPECT_EQ(g_start.phase[3], 1);
    EXPECT_EQ(g_start.running_sum, 1.5);
    EXPECT_EQ(g_start.step_dt, 0.0);
    EXPECT_EQ(g_start.current_engine, 0);
#endif
    // The add-on appears: the next call connects and engine 3's first step sees only the time
    // since the step at 2.0.
    peer_start();
    peer_put_double(off_k_factor, 1.0);
    peer_put16(off_scaler, 1600);
    ASSERT_TRUE(tick_steps(2.5));
    EXPECT_EQ(peer_get_double(0x39B0), 4.0 * 0.5);
    ASSERT_NE(host_named(var_energr), nullptr);
    EXPECT_EQ(host_named(var_energr)->value, 1.0);
}

// ---- What only the module's state shows (native only) ----------------------------------------

#ifdef ES_MODULE_LINKED_IN

TEST_F(Pacing, StepDtBetweenCalls) {
    rig_init();
    host_tick(100.0);
    EXPECT_EQ(g_start.step_dt, 0.0);
    host_tick(100.02);
    EXPECT_EQ(g_start.step_dt, 100.02 - 100.0);
    EXPECT_EQ(g_start.step_due, 0);
    host_tick(NAN);
    EXPECT_EQ(g_start.time_delta, 0.0);
    EXPECT_EQ(g_start.step_dt, 100.02 - 100.0);
    host_tick(100.03);
    EXPECT_EQ(g_start.time_delta, 0.0);
    host_tick(99.0);
    EXPECT_EQ(g_start.time_delta, 0.0);
    EXPECT_EQ(g_start.step_dt, 100.02 - 100.0);
}

struct LatchCase {
    double arm_check;
    double switches[4];
    int switch_count;
    int latched_after;
};

TEST_F(Pacing, SwitchCountAndTheLatch) {
    // The engine count of the previous step is 2.
    const LatchCase cases[] = {
        {1.0, {1.0, 0.0, 0, 0}, 2, 1}, // 2 - 1 differs from 2
        {1.0, {1.0, 1.0, 0, 0}, 3, 0}, // 3 - 1 equals 2
        {0.0, {1.0, 1.0, 0, 0}, 2, 0},
        {0.0, {0.5, 0.5, 0.5, 0.5}, 2, 0}, // the sum is truncated, not each switch
        {1.5, {0.5, 0.0, 0, 0}, 2, 1},     // 2 - 1
        {0.5, {1.0, 1.0, 0, 0}, 2, 0},     // 2 less 0.5 truncated, not 2 - 0.5 truncated
        {1.0, {0, 0, 1.0, 1.0}, 3, 0},     // engines 3 and 4 count too
    };
    for (const LatchCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "arm_check " << c.arm_check);
        ASSERT_TRUE(rig_load()) << g_rig.error;
        host_set(tok_count, 2.0);
        rig_init();
        host_tick(1.0);
        g_start.auto_start_latched = 1;
        host_set(tok_arm_check, c.arm_check);
        for (int n = 1; n <= 4; ++n) {
            host_set(tok_switch[n], c.switches[n - 1]);
        }
        host_tick(2.0);
        EXPECT_EQ(g_start.switch_count, c.switch_count);
        EXPECT_EQ(g_start.auto_start_latched, c.latched_after);
    }
}

TEST_F(Pacing, LatchUsesTheCountOfThePreviousStep) {
    host_set(tok_count, 2.0);
    rig_init();
    host_tick(1.0);
    g_start.auto_start_latched = 1;
    host_set(tok_switch[1], 1.0);
    host_set(tok_count, 1.0); // refreshed only after the latch test
    host_tick(2.0);
    EXPECT_EQ(g_start.auto_start_latched, 1);
    host_tick(3.0);
    EXPECT_EQ(g_start.auto_start_latched, 0);
}

#endif // ES_MODULE_LINKED_IN

} // namespace
