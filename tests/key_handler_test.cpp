// The key event handler as the host drives it: the key sequence and its replay, the gate, the
// second start key that stops a start under way, the refreshes made on every call, and a host
// that hands the raised events straight back (nested) or later (deferred). Natively also what
// arming writes to the module's state. (The gate's closing when the link is given up: the
// connection tests, pacing_test.cpp.)
#include <cstring>
#include <functional>
#include <string>

#include "tests/commands_rig.h"

#ifdef ES_MODULE_LINKED_IN
// Where the module is linked into this program (natively), its state can be read.
#include "commands/commands.h"
#include "module/catalogue.h"
#include "module/start_state.h"
#endif

namespace {

// Every record the add-on saw, comparable as a whole.
using PeerTrace = std::vector<std::array<uint32_t, 6>>;

PeerTrace peer_trace() {
    PeerTrace out;
    for (int i = 0; i < g_peer.log_count; ++i) {
        const PeerRecordLog& r = g_peer.log[i];
        uint32_t data[2];
        std::memcpy(data, r.data, sizeof data);
        out.push_back({r.exchange, r.type, r.offset, r.size, data[0], data[1]});
    }
    return out;
}

// Writes the sequencer made (the open's write of the client version aside).
int speed_writes() {
    int n = 0;
    for (int i = 0; i < g_peer.log_count; ++i) {
        n += g_peer.log[i].type == 2 && g_peer.log[i].offset != 0x330A;
    }
    return n;
}

// The latest double the add-on received at `offset`, or NaN.
double last_write(uint32_t offset) {
    double v = std::nan("");
    for (int i = 0; i < g_peer.log_count; ++i) {
        if (g_peer.log[i].type == 2 && g_peer.log[i].offset == offset) {
            std::memcpy(&v, g_peer.log[i].data, sizeof v);
        }
    }
    return v;
}

class KeyHandler : public CommandRig {};

// ---- The key sequence and its replay ----------------------------------------------------------

struct Script {
    const char* name;
    Running at_keys; // running values the handler refreshes when the keys arrive
    std::vector<uint32_t> events;
    std::vector<uint32_t> expected;
};

std::vector<uint32_t> concat(std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Four engines, engine 1 running, at the step that opened the gate.
constexpr Running step_running = {0, 1.0, 0.0, 0.0, 0.0};
const double nan_value = std::nan("");

// Each script runs with the host recording the raised events, handing them back nested inside
// raise_key_event, and handing them back after the handler returned: the host must receive
// the same events every time.
TEST_F(KeyHandler, SequencesRaiseTheSameEventsWhateverTheHostDoesWithThem) {
    const uint32_t start_key = ev_start_key;
    const Running r = step_running;
    const std::vector<uint32_t> arm = {ev_arm_check_low, ev_arming};
    const Script scripts[] = {
        {"open, select 2, confirm", r, {ev_open, ev_select[2], ev_confirm}, replay_of(2)},
        {"confirm with nothing selected", r, {ev_confirm}, {}},
        {"select without opening, confirm", r, {ev_select[3], ev_confirm}, replay_of(3)},
        {"running engine refused after open", r, {ev_open, ev_select[1], ev_confirm}, {}},
        {"refused select keeps the earlier one",
         r,
         {ev_select[4], ev_open, ev_select[1], ev_confirm},
         replay_of(4)},
        {"confirm and open ignored once replayed",
         r,
         {ev_open, ev_select[2], ev_confirm, ev_confirm, ev_open, ev_confirm},
         replay_of(2)},
        {"replayed events handed back are inert",
         r,
         {ev_open, ev_select[2], ev_confirm, ev_open, ev_select[2], ev_confirm, ev_replay_tail,
          ev_replay_tail, ev_confirm},
         replay_of(2)},
        {"start key leaves the replayed state",
         r,
         {ev_open, ev_select[2], ev_confirm, start_key, ev_confirm},
         concat({replay_of(2), replay_of(2)})},
        {"select after the replay changes the engine",
         r,
         {ev_open, ev_select[2], ev_confirm, ev_select[4], start_key, ev_confirm},
         concat({replay_of(2), replay_of(4)})},
        {"third start key, then confirm",
         r,
         {ev_select[2], start_key, start_key, start_key, ev_confirm},
         replay_of(2)},
        {"automatic start inside a sequence",
         r,
         {ev_open, ev_select[2], ev_auto_start, ev_confirm},
         concat({arm, replay_of(2)})},
        {"the handler's own refresh: engine 2 now runs",
         {0, 1.0, 1.0, 0.0, 0.0},
         {ev_open, ev_select[2], ev_confirm},
         {}},
        {"NaN running value refused after open",
         {0, 1.0, nan_value, 0.0, 0.0},
         {ev_open, ev_select[2], ev_confirm},
         {}},
        {"-1.0 counts as running",
         {0, 1.0, -1.0, 0.0, 0.0},
         {ev_open, ev_select[2], ev_confirm},
         {}},
        {"-0.0 counts as not running",
         {0, 1.0, -0.0, 0.0, 0.0},
         {ev_open, ev_select[2], ev_confirm},
         replay_of(2)},
        {"other events change nothing",
         r,
         {ev_replay_tail, 0x10001, 0x10006, ev_arm_check_low, ev_arming, 0, 0xFFFFFFFF, ev_confirm},
         {}},
    };
    for (const Script& s : scripts) {
        for (Delivery d : deliveries) {
            SCOPED_TRACE(std::string(s.name) + ", " + delivery_name(d));
            ASSERT_TRUE(rig_load()) << g_rig.error;
            time_ = 0.0;
            start(4.0, step_running);
            g_host.delivery = d;
            set_running(s.at_keys);
            for (uint32_t e : s.events) {
                key(e);
            }
            EXPECT_EQ(raised(), s.expected);
            if (d == Delivery::nested && !s.expected.empty()) {
                EXPECT_GE(g_host.max_nesting, 1);
            }
        }
    }
}

// ---- The gate ---------------------------------------------------------------------------------

TEST_F(KeyHandler, BeforeTheFirstStepEveryEventIsDropped) {
    peer_start();
    rig_init();
    host_set(tok_count, 4.0);
    keys({ev_open, ev_select[2], ev_confirm, ev_auto_start, ev_start_key, ev_start_key});
    EXPECT_EQ(raised(), std::vector<uint32_t>{});
    // The first step opens the gate: nothing was selected and nothing armed before it.
    tick();
    host_clear_log();
    keys({ev_start_key, ev_confirm});
    EXPECT_EQ(raised(), std::vector<uint32_t>{});
    for (int i = 0; i < 5; ++i) {
        tick();
    }
    EXPECT_EQ(speed_writes(), 0);
}

// Engine 2 selected and replayed while the gate is open (state 3); then the gate closes and
// events that would move the sequence on or arm are sent; once it reopens, the sequence is
// where it was and nothing was armed.
TEST_F(KeyHandler, AClosedGateDropsEveryEventAndKeepsTheSequence) {
    struct Case {
        const char* name;
        bool add_on;
        std::function<void()> close, reopen;
    };
    const Case cases[] = {
        {"every engine runs", true,
         [&] {
             set_running({0, 1.0, 1.0, 0.0, 0.0});
             tick();
         },
         [&] {
             set_running({});
             tick();
         }},
        {"engine count NaN", true,
         [&] {
             host_set(tok_count, nan_value);
             tick();
         },
         [&] {
             host_set(tok_count, 2.0);
             tick();
         }},
        {"link given up", false,
         [&] {
             for (int i = 0; i < 5; ++i) { // the sixth failed attempt gives up
                 tick();
             }
         },
         [&] {
             rig_deinit();
             peer_start();
             rig_init();
             tick();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rig_load()) << g_rig.error;
        time_ = 0.0;
        start(2.0, {}, c.add_on);
        keys({ev_open, ev_select[2], ev_confirm});
        ASSERT_EQ(raised(), replay_of(2));
        c.close();
        host_clear_log();
        keys({ev_start_key, ev_open, ev_select[1], ev_confirm, ev_start_key, ev_start_key,
              ev_auto_start});
        EXPECT_EQ(raised(), std::vector<uint32_t>{});
        c.reopen();
        for (int i = 0; i < 5; ++i) {
            tick();
        }
        EXPECT_EQ(speed_writes(), 0) << "an automatic start was armed";
        host_clear_log();
        key(ev_confirm); // still replayed: ignored
        EXPECT_EQ(raised(), std::vector<uint32_t>{});
        keys({ev_start_key, ev_confirm}); // engine 2 still selected
        EXPECT_EQ(raised(), replay_of(2));
    }
}

// ---- The second start key --------------------------------------------------------------------

TEST_F(KeyHandler, SecondStartKeyStopsAStartUnderWay) {
    for (Delivery d : deliveries) {
        SCOPED_TRACE(delivery_name(d));
        ASSERT_TRUE(rig_load()) << g_rig.error;
        time_ = 0.0;
        start(4.0, {0, 1.0, 1.0, 0.0, 1.0}); // engine 3 alone does not run
        g_host.delivery = d;
        key(ev_auto_start);
        for (int i = 0; i < 20; ++i) {
            tick();
        }
        ASSERT_GT(speed_writes(), 0);
        const NamedVar* energr = host_named("EnergR");
        ASSERT_NE(energr, nullptr);
        EXPECT_EQ(energr->value, 1.0);
        const double spin_before = last_write(0x39B0); // engine 3's speed

        // The first start key only moves the sequence on: the start goes on.
        key(ev_start_key);
        peer_clear_log();
        tick();
        EXPECT_GT(speed_writes(), 0);

        key(ev_start_key);
        peer_clear_log();
        host_clear_log();
        const uint32_t exchanges = g_peer.exchanges;
        for (int i = 0; i < 40; ++i) {
            tick();
        }
        EXPECT_EQ(g_peer.exchanges, exchanges) << "FSUIPC exchanges after the second start key";
        EXPECT_EQ(raised(), std::vector<uint32_t>{});
        EXPECT_EQ(energr->value, 1.0); // left where the stopped start put it

        // A new automatic start begins engine 3 again, and a third start key leaves it going.
        key(ev_auto_start);
        tick();
        ASSERT_GT(speed_writes(), 0);
        key(ev_start_key);
        peer_clear_log();
        tick();
        EXPECT_GT(speed_writes(), 0) << "a third start key stopped the start";
        EXPECT_LT(last_write(0x39B0), spin_before);
    }
}

// ---- The automatic start event ----------------------------------------------------------------

// 0x102B0 refreshes the arming check (token 0x16C) and raises 0x102C1 only below 1.0, always
// before 0x101A4.
TEST_F(KeyHandler, AutomaticStartRaisesItsEventsByTheArmingCheck) {
    const struct {
        double arm_check;
        std::vector<uint32_t> expected;
    } cases[] = {
        {0.0, {ev_arm_check_low, ev_arming}},
        {0.999, {ev_arm_check_low, ev_arming}},
        {-1.0, {ev_arm_check_low, ev_arming}},
        {1.0, {ev_arming}},
        {2.0, {ev_arming}},
        {nan_value, {ev_arming}},
    };
    start(4.0, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arm_check);
        host_set(tok_arm_check, c.arm_check); // no step in between: the arming refreshes it
        host_clear_log();
        key(ev_auto_start);
        EXPECT_EQ(raised(), c.expected);
    }
}

// Arming again while a start is under way takes back an engine that runs by now: the
// sequencer moves on to the next engine that does not run.
TEST_F(KeyHandler, ArmingAgainDropsAnEngineThatRunsByNow) {
    start(4.0, {0, 0.0, 1.0, 0.0, 1.0}); // engines 1 and 3 do not run
    key(ev_auto_start);
    tick();
    EXPECT_FALSE(std::isnan(last_write(0x39B0))) << "engine 3 is not started first";
    set_running({0, 0.0, 1.0, 1.0, 1.0}); // engine 3 runs by itself
    key(ev_auto_start);
    peer_clear_log();
    tick();
    EXPECT_TRUE(std::isnan(last_write(0x39B0))) << "engine 3 still worked on";
    EXPECT_FALSE(std::isnan(last_write(0x3B30))) << "engine 1 not started";
}

// ---- What every call does ---------------------------------------------------------------------

TEST_F(KeyHandler, EveryCallRefreshesTheRunningValuesAndLooksUpEnergR) {
    const uint32_t events[] = {ev_open,
                               ev_select[1],
                               ev_select[4],
                               ev_confirm,
                               ev_start_key,
                               ev_start_key,
                               ev_start_key,
                               ev_auto_start,
                               ev_replay_tail,
                               ev_arming,
                               0,
                               0xFFFFFFFF};
    for (bool gate_open : {false, true}) {
        SCOPED_TRACE(gate_open ? "gate open" : "gate closed");
        ASSERT_TRUE(rig_load()) << g_rig.error;
        time_ = 0.0;
        start(gate_open ? 4.0 : 0.0, {});
        for (uint32_t e : events) {
            SCOPED_TRACE(e);
            host_clear_log();
            key(e);
            ASSERT_GE(g_host.log_count, 5);
            for (int n = 1; n <= 4; ++n) {
                EXPECT_EQ(g_host.log[n - 1].kind, HostCallKind::refresh_var);
                EXPECT_EQ(g_host.log[n - 1].a, tok_running[n]);
            }
            EXPECT_EQ(g_host.log[4].kind, HostCallKind::find_named_var);
            EXPECT_STREQ(g_host.log[4].name, "EnergR");
            if (!gate_open) {
                EXPECT_EQ(g_host.log_count, 5);
            }
        }
    }
}

// ---- A host that hands the raised events back -------------------------------------------------

// One start, armed and stopped through the handler, with the replay in between: the host must
// see the same key events and the add-on the same records whether the host hands the events
// back nested, later, or not at all.
TEST_F(KeyHandler, NestedOrDeferredDeliveryChangesNothing) {
    std::vector<uint32_t> events[3];
    PeerTrace records[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(delivery_name(deliveries[i]));
        ASSERT_TRUE(rig_load()) << g_rig.error;
        time_ = 0.0;
        start(4.0, {0, 0.0, 1.0, 0.0, 1.0}); // engines 1 and 3 do not run
        peer_clear_log();
        g_host.delivery = deliveries[i];
        keys({ev_open, ev_select[3], ev_confirm, ev_auto_start});
        for (int t = 0; t < 60; ++t) {
            tick();
        }
        keys({ev_start_key, ev_start_key});
        for (int t = 0; t < 5; ++t) {
            tick();
        }
        keys({ev_confirm, ev_auto_start, ev_select[1], ev_confirm});
        for (int t = 0; t < 10; ++t) {
            tick();
        }
        events[i] = raised();
        records[i] = peer_trace();
        if (deliveries[i] == Delivery::nested) {
            EXPECT_GE(g_host.max_nesting, 1);
        }
    }
    ASSERT_GT(speed_writes(), 0);
    ASSERT_GE(events[0].size(), 7u);
    EXPECT_EQ(std::vector<uint32_t>(events[0].begin(), events[0].begin() + 7),
              concat({replay_of(3), {ev_arm_check_low, ev_arming}}));
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(delivery_name(deliveries[i]));
        EXPECT_EQ(events[i], events[0]);
        EXPECT_TRUE(records[i] == records[0]) << "the add-on saw other records";
    }
}

// ---- What arming writes (native only: the module's state) -----------------------------------

#ifdef ES_MODULE_LINKED_IN

struct ArmCase {
    const char* name;
    double count;
    double running[5];
    int marked[5];   // 1 marked for phase 1, 0 given phase 0, -1 not examined
    int armed_after; // phase[0] and auto_armed, both preset to 0
};

TEST_F(KeyHandler, ArmingWritesOnlyWhatItShould) {
    const ArmCase cases[] = {
        {"count 0", 0.0, {0, 0, 0, 0, 0}, {0, -1, -1, -1, -1}, 0},
        {"count 2, engine 2 runs", 2.0, {0, 0, 1.0, 0, 0}, {0, 1, 0, -1, -1}, 1},
        {"count 2.5", 2.5, {0, 0, 0, 0, 0}, {0, 1, 1, -1, -1}, 1},
        {"count 5", 5.0, {0, 0, 0, 0, 0}, {0, 1, 1, 1, 1}, 1},
        {"count NaN", NAN, {0, 0, 0, 0, 0}, {0, -1, -1, -1, -1}, 0},
        {"-0.0 and NaN running", 4.0, {0, -0.0, NAN, 1.0, 0.5}, {0, 1, 0, 0, 0}, 1},
        {"all running", 2.0, {0, 1.0, 1.0, 0, 0}, {0, 0, 0, -1, -1}, 0},
    };
    for (const ArmCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rig_load()) << g_rig.error;
        rig_init();
        g_vars.engine_count_var.value = c.count;
        for (int n = 1; n <= 4; ++n) {
            g_vars.engine_running_var[n].value = c.running[n];
            g_start.phase[n] = 3;
            g_start.spin[n] = 7.0;
        }
        g_start.current_engine = 7; // the word after phase[4]: arming must not reach it
        arm_auto_start();
        EXPECT_EQ(g_start.phase[0], c.armed_after);
        EXPECT_EQ(g_start.auto_armed, c.armed_after);
        EXPECT_EQ(g_start.auto_start_latched, 1);
        EXPECT_EQ(g_start.engine_loop_index, 1);
        EXPECT_EQ(g_start.current_engine, 7);
        for (int n = 1; n <= 4; ++n) {
            const int want_phase = c.marked[n] == 1 ? 1 : c.marked[n] == 0 ? 0 : 3;
            EXPECT_EQ(g_start.phase[n], want_phase) << "engine " << n;
            EXPECT_EQ(g_start.spin[n], c.marked[n] == 1 ? 0.0 : 7.0) << "engine " << n;
        }
    }
}

TEST_F(KeyHandler, ArmingKeepsAnEarlierArmingWhenNothingIsMarked) {
    rig_init();
    g_start.phase[0] = 1;
    g_start.auto_armed = 1;
    g_vars.engine_count_var.value = 0.0;
    arm_auto_start();
    EXPECT_EQ(g_start.phase[0], 1);
    EXPECT_EQ(g_start.auto_armed, 1);
}

#endif // ES_MODULE_LINKED_IN

} // namespace
