// The start sequence through the host and the add-on: the engine order, the three phases with
// their exchanges, key events and EnergR, and the end of the sequence. Every exchange of every
// step is checked against its record layout by the rig (start_rig.h).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/start_rig.h"

namespace {

using namespace rig;

class Phases : public ::testing::Test {
  protected:
    void TearDown() override { rig_unload(); }

    StartRig r;

    // Steps until `idle_run` idle steps in a row or `limit` steps.
    std::vector<StepTrace> run_to_idle(int limit, int idle_run = 3) {
        std::vector<StepTrace> out;
        int idle = 0;
        for (int i = 0; i < limit && idle < idle_run; ++i) {
            out.push_back(r.step());
            idle = out.back().label == "idle" ? idle + 1 : 0;
        }
        return out;
    }

    static std::vector<int> engine_order(const std::vector<StepTrace>& steps) {
        std::vector<int> out;
        for (const StepTrace& t : steps) {
            if (t.engine != 0 && (out.empty() || out.back() != t.engine)) {
                out.push_back(t.engine);
            }
        }
        return out;
    }
};

// ---- A whole start -----------------------------------------------------------------------

TEST_F(Phases, FourEnginesStartInTheOrder3421ToTheEndOfTheSequence) {
    for (int n = 1; n <= 4; ++n) {
        r.script[n].fires_at = 400; // the 15th phase-2 step
        r.script[n].runs_at = 420;
    }
    r.start(4.0);
    EXPECT_EQ(last_of(r.arm()), ev_arming);
    const std::vector<StepTrace> steps = run_to_idle(4000, 5);
    ASSERT_EQ(first_bad(steps), "");
    EXPECT_EQ(engine_order(steps), (std::vector<int>{3, 4, 2, 1}));

    const Runs full = {{"up", 181}, {"hold", 127}, {"ramp", 76}, {"hand", 1},
                       {"p2", 14},  {"p2f", 30},   {"p3", 360}};
    for (int n : {3, 4, 2}) {
        EXPECT_EQ(describe(runs_of(steps, n)), describe(full)) << "engine " << n;
    }
    // The last engine: its first running phase-3 step finds every engine running.
    Runs last = full;
    last.back().second = 1;
    EXPECT_EQ(describe(runs_of(steps, 1)), describe(last));
    EXPECT_EQ(last_of(steps).label, "idle");
    EXPECT_EQ(steps.size(), 3u * 789 + 430 + 5);

    // EnergR: on at each engine's first phase-1 step, off at its first phase-3 step.
    std::vector<std::pair<int, double>> energr;
    for (const StepTrace& t : steps) {
        for (double v : t.energr) {
            energr.push_back({t.engine, v});
        }
    }
    EXPECT_EQ(energr,
              (std::vector<std::pair<int, double>>{
                  {3, 1.0}, {3, 0.0}, {4, 1.0}, {4, 0.0}, {2, 1.0}, {2, 0.0}, {1, 1.0}, {1, 0.0}}));

    // Key events per engine: one hold event per hold step, one phase-1 end, a phase23 event at
    // every phase-2 and phase-3 step, firing_check_event at every firing step (the check value
    // reads 0.0), phase3_entry_event once (latched, switch 0.0).
    for (int n = 1; n <= 4; ++n) {
        int hold = 0, end = 0, p23 = 0, check = 0, entry = 0;
        for (const StepTrace& t : steps) {
            for (uint32_t e : t.events) {
                hold += e == ev_hold[n];
                end += e == ev_phase1_end[n];
                p23 += e == ev_phase23[n];
                check += e == ev_firing_check[n];
                entry += e == ev_phase3_entry[n];
            }
        }
        const int p3 = n == 1 ? 1 : 360;
        EXPECT_EQ(hold, 127) << n;
        EXPECT_EQ(end, 1) << n;
        EXPECT_EQ(p23, 14 + 30 + p3) << n;
        EXPECT_EQ(check, 30) << n;
        EXPECT_EQ(entry, 1) << n;
    }

    // The record bytes of each kind of exchange.
    std::map<std::string, std::set<uint32_t>> wparams;
    for (const StepTrace& t : steps) {
        for (size_t i = 0; i < t.exchanges.size(); ++i) {
            wparams[t.label + (i == 0 ? " reads" : " writes")].insert(t.exchanges[i].wparam);
        }
    }
    const std::map<std::string, std::set<uint32_t>> want = {
        {"up reads", {60}},  {"hold reads", {60}},  {"ramp reads", {60}},  {"hand reads", {60}},
        {"up writes", {60}}, {"hold writes", {80}}, {"ramp writes", {80}}, {"hand writes", {96}},
        {"p2 reads", {42}},  {"p2f reads", {42}},   {"p2 writes", {80}},   {"p2f writes", {60}}};
    EXPECT_EQ(wparams, want);

    // Engine 3's hand-over and engine 4's phase-2 reads, spelled out.
    for (const StepTrace& t : steps) {
        if (t.engine == 3 && t.label == "hand") {
            EXPECT_EQ(entry_of(t.exchanges, 1).records, (std::vector<Rec>{{2, 0x2608, 8},
                                                                          {2, 0x3A08, 8},
                                                                          {2, 0x2600, 8},
                                                                          {2, 0x39B0, 8},
                                                                          {2, 0x3598, 4}}));
        }
        if (t.engine == 4 && t.label == "p2") {
            EXPECT_EQ(entry_of(t.exchanges, 0).records,
                      (std::vector<Rec>{{1, 0x0A5C, 2}, {1, 0x38F0, 8}}));
        }
    }
    // Over: the key handler's gate is closed, every engine runs.
    EXPECT_EQ(r.arm(), std::vector<uint32_t>{});
}

// ---- Engine order ------------------------------------------------------------------------

struct OrderCase {
    double count;
    double running[5];
    std::vector<int> order;
    bool ends; // the sequence ends (running_sum reaches the count)
};

TEST_F(Phases, EngineOrderFollowsTheCount) {
    const OrderCase cases[] = {
        {2.0, {0, 0, 0, 0, 0}, {2, 1}, true},
        {2.5, {0, 0, 0, 0, 0}, {2, 1}, false},   // engines 1 and 2 examined; never all running
        {3.0, {0, 0, 0, 0, 0}, {3, 2, 1}, true}, // engine 4 not examined
        {4.0, {0, 0, -0.0, 0, 0}, {3, 4, 2, 1}, true}, // -0.0 does not run
        {4.0, {0, 0, 1.0, 0, 1.0}, {3, 1}, true},      // running engines are not queued
        {5.0, {0, 0, 0, 0, 0}, {3, 2, 1}, false},      // never past engine 4; 4 needs exactly 4
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "count " << c.count);
        r = StartRig{};
        for (int n = 1; n <= 4; ++n) {
            if (c.running[n] == 1.0) {
                r.script[n].runs_at = 0;
            } else {
                r.script[n].fires_at = 1;
                r.script[n].runs_at = 32; // the first phase-3 step
            }
        }
        r.start(c.count);
        host_set(tok_running[3], c.running[3]); // -0.0 as the key handler refreshes it
        EXPECT_EQ(last_of(r.arm()), ev_arming);
        const std::vector<StepTrace> steps = run_to_idle(2000);
        ASSERT_EQ(first_bad(steps), "");
        EXPECT_EQ(engine_order(steps), c.order);
        // A sequence that ends has its last engine leave phase 3 at its first phase-3 step.
        const Runs last = runs_of(steps, c.order.back());
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(last_of(last), (std::pair<std::string, int>{"p3", c.ends ? 1 : 360}));
        rig_unload();
    }
}

// ---- Phase 1 -------------------------------------------------------------------------------

TEST_F(Phases, Phase1StagesAtStepsOfExactly1Over36) {
    r.start(4.0);
    r.arm();
    const std::vector<StepTrace> steps = r.run_until(
        [](const StepTrace& t) {
            return t.label != "up" && t.label != "hold" && t.label != "ramp";
        },
        500);
    ASSERT_EQ(first_bad(steps), "");
    EXPECT_EQ(describe(runs_of(steps)), "upx181 holdx127 rampx76 handx1 ");
    EXPECT_NEAR(last_of(steps).spin, 400.11, 0.005);
    // The speed rises by 4 k step_dt in the spin-up stage, stands in the hold stage and rises by
    // 180 step_dt in the ramp stage; the hand-over writes what the last ramp step left.
    double spin = 0.0;
    for (const StepTrace& t : steps) {
        if (t.label == "up") {
            spin = (4.0 * 1.0) * step_time + spin;
        } else if (t.label == "ramp") {
            spin = 180.0 * step_time + spin;
        }
        ASSERT_EQ(t.spin, spin) << t.label;
    }
    // EnergR once, at the first step.
    EXPECT_EQ(entry_of(steps, 0).energr, std::vector<double>{1.0});
    for (size_t i = 1; i < steps.size(); ++i) {
        EXPECT_TRUE(steps[i].energr.empty()) << i;
    }
}

struct ValueCase {
    double k;
    double dt; // one spin-up step from 0.0 reaching exactly 20.0
    double per_k;
};

TEST_F(Phases, WrittenSpeedValuesAtSpin20) {
    for (const ValueCase& c : {ValueCase{1.0, 5.0, 20.0}, ValueCase{2.0, 2.5, 10.0}}) {
        SCOPED_TRACE(::testing::Message() << "k " << c.k);
        r = StartRig{};
        r.k_factor = c.k;
        r.start(3.0);
        r.arm();
        const StepTrace t = r.step(c.dt);
        ASSERT_EQ(t.label, "up") << t.bad;
        EXPECT_EQ(written(entry_of(t.exchanges, 1), 0x39B0), 20.0);
        EXPECT_EQ(written(entry_of(t.exchanges, 1), 0x2600), c.per_k);
        EXPECT_EQ(written(entry_of(t.exchanges, 1), 0x2608), 0.05);
        rig_unload();
    }
}

TEST_F(Phases, FiringAtTheFirstPhase1StepEndsPhase1AtOnce) {
    r.script[3].fires_at = 1;
    r.script[3].firing_value = 0x8000; // unsigned: nonzero, not negative
    r.start(4.0);
    r.arm();
    const StepTrace t = r.step();
    ASSERT_EQ(t.label, "hand") << t.bad;
    EXPECT_EQ(t.energr, std::vector<double>{1.0});
    for (uint32_t off : {0x39B0u, 0x2600u, 0x2608u, 0x3A08u}) {
        EXPECT_EQ(written(entry_of(t.exchanges, 1), off), 0.0) << std::hex << off;
    }
    EXPECT_EQ(peer_get32(0x3598), 1u);
    EXPECT_EQ(r.step().label, "p2f");
}

TEST_F(Phases, HandOverWritesWhatAnEarlierStartOfTheEngineLeft) {
    r.start(4.0);
    r.arm();
    StepTrace last;
    for (int i = 0; i < 10; ++i) {
        last = r.step();
    }
    ASSERT_EQ(last.label, "up");
    r.script[3].fires_at = 11;
    r.arm(); // starts engine 3 again: spin 0.0, the derived values of step 10 stay
    const StepTrace t = r.step();
    ASSERT_EQ(t.label, "hand") << t.bad;
    EXPECT_EQ(written(entry_of(t.exchanges, 1), 0x39B0), 0.0);
    EXPECT_EQ(written(entry_of(t.exchanges, 1), 0x2600),
              written(entry_of(last.exchanges, 1), 0x2600));
    EXPECT_EQ(written(entry_of(t.exchanges, 1), 0x2608),
              written(entry_of(last.exchanges, 1), 0x2608));
    EXPECT_EQ(written(entry_of(t.exchanges, 1), 0x3A08),
              written(entry_of(last.exchanges, 1), 0x2608));
    EXPECT_NE(written(entry_of(last.exchanges, 1), 0x2608), 0.0);
}

TEST_F(Phases, FiringDuringTheHoldStage) {
    r.script[3].fires_at = 181 + 10;
    r.start(4.0);
    r.arm();
    const std::vector<StepTrace> steps =
        r.run_until([](const StepTrace& t) { return t.label == "hand"; }, 400);
    ASSERT_EQ(first_bad(steps), "");
    EXPECT_EQ(describe(runs_of(steps)), "upx181 holdx9 handx1 ");
    EXPECT_EQ(last_of(steps).events, std::vector<uint32_t>{ev_phase1_end[3]});
}

// ---- module_deinit and module_init inside a phase-1 exchange -------------------------------

void deinit_then_init() {
    rig_deinit();
    rig_init();
}

// Cut short inside its write exchange by module_deinit, a hold step's interval (1 s, added to
// the hold time before the exchange) is not added again: the next life's first step adds only
// its own. At steps of 1/32 s from a hold time of 1 + 9/32 s, 71 hold steps are left.
TEST_F(Phases, DeinitInsideAHoldStepsWritesThenInitAddsTheIntervalOnce) {
    constexpr double dt = 1.0 / 32.0;
    r.start(4.0);
    r.arm();
    ASSERT_EQ(r.step(5.0).label, "up"); // 20.0 at once
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(r.step(dt).label, "hold");
    }
    g_peer.knobs.reenter_at = g_peer.exchanges + 2; // the reads, then the writes of the step
    g_peer.knobs.reenter = deinit_then_init;
    r.step(1.0);
    g_peer.knobs = PeerKnobs{};
    ASSERT_TRUE(g_rig.initialised);
    // The next life connects at the time's jump back to 0 of the next step, then steps.
    std::vector<StepTrace> steps;
    while (steps.size() < 200 && (steps.empty() || steps.back().label == "hold")) {
        steps.push_back(r.step(dt));
    }
    ASSERT_EQ(first_bad(steps), "");
    EXPECT_EQ(describe(runs_of(steps)), "holdx71 rampx1 ");
}

// 0x102B0 handed to the key handler inside the hand-over's exchange: the arming stands. The
// hand-over ends as ever (its phase-1 end event raised), and the engine, back in phase 1 at
// speed 0.0, spins up again at the next step.
TEST_F(Phases, ArmingInsideTheHandOversExchangeStands) {
    r.script[3].fires = [](int step) { return step == 1; };
    r.start(4.0);
    r.arm();
    g_peer.knobs.reenter_at = g_peer.exchanges + 2; // the writes of the first step
    g_peer.knobs.reenter = [] { host_key_event(ev_auto_start); };
    const StepTrace hand = r.step();
    g_peer.knobs = PeerKnobs{};
    EXPECT_EQ(last_of(hand.events), ev_phase1_end[3]);
    EXPECT_EQ(peer_get32(off_handover[3]), 1u);
    const StepTrace next = r.step();
    ASSERT_EQ(next.label, "up") << next.bad;
    EXPECT_EQ(next.engine, 3);
    EXPECT_EQ(next.spin, 4.0 * step_time);
}

// ---- Phase 2 -------------------------------------------------------------------------------

TEST_F(Phases, Phase2CountsOnlyFiringSteps) {
    // Fires at the first phase-1 step, then only at every third step.
    r.script[3].fires = [](int step) { return step == 1 || step % 3 == 0; };
    r.start(4.0);
    r.arm();
    const std::vector<StepTrace> steps =
        r.run_until([](const StepTrace& t) { return t.label == "p3"; }, 200);
    ASSERT_EQ(first_bad(steps), "");
    int firing = 0, quiet = 0;
    for (const StepTrace& t : steps) {
        firing += t.label == "p2f";
        quiet += t.label == "p2";
    }
    EXPECT_EQ(firing, 30);
    EXPECT_EQ(quiet, 59); // steps 2 to 90 but 3, 6, ..., 90
    // Each step, firing or not, raises the speed by 180 step_dt.
    double spin = 0.0;
    for (const StepTrace& t : steps) {
        if (t.label == "p2" || t.label == "p2f") {
            spin = 180.0 * step_time + spin;
            ASSERT_EQ(t.spin, spin);
        }
    }
}

TEST_F(Phases, FiringPhase2WritesOnlyWhileAboveTheReportedSpeed) {
    r.script[4].fires_at = 1;
    // The add-on reports engine 4 exactly as fast as the module makes it at its 5th step (the
    // step raises the speed by 180 step_dt), far faster from its 6th step to its 9th.
    r.script[4].before = [](int step) {
        if (step == 5) {
            peer_put_double(0x38F0, 180.0 * step_time + peer_get_double(0x38F0));
        } else if (step >= 6 && step <= 9) {
            peer_put_double(0x38F0, 1.0e6);
        } else if (step == 10) {
            peer_put_double(0x38F0, 0.0);
        }
    };
    r.script[1].runs_at = r.script[2].runs_at = r.script[3].runs_at = 0; // engine 4 alone
    r.start(4.0);
    r.arm();
    const std::vector<StepTrace> steps =
        r.run_until([](const StepTrace& t) { return t.label == "p3"; }, 200);
    ASSERT_EQ(first_bad(steps), "");
    EXPECT_EQ(describe(runs_of(steps)), "handx1 p2fx3 p2f-x5 p2fx22 p3x1 ");
    // The countdown ran through the steps without writes.
    for (const StepTrace& t : steps) {
        if (t.label == "p2f-") {
            EXPECT_EQ(t.events, (std::vector<uint32_t>{ev_phase23[4], ev_firing_check[4]}));
        }
    }
    EXPECT_EQ(entry_of(entry_of(steps, 0).exchanges, 0).records,
              (std::vector<Rec>{{1, 0x0A5C, 2}, {1, 0x2440, 8}, {1, 0x08C8, 2}}));
}

struct FiringCheckCase {
    double value;
    int events; // firing_check_event over the 30 firing steps
};

TEST_F(Phases, FiringCheckEventBelow1) {
    for (const FiringCheckCase& c :
         {FiringCheckCase{1.0, 0}, FiringCheckCase{0.0, 30}, FiringCheckCase{0.5, 30},
          FiringCheckCase{NAN, 0}, FiringCheckCase{2.0, 0}}) {
        SCOPED_TRACE(::testing::Message() << "check value " << c.value);
        r = StartRig{};
        r.script[2].fires_at = 1;
        r.start(2.0);
        host_set(tok_firing_check[2], c.value);
        host_set(tok_firing_check[1], 0.0); // another engine's value is not looked at
        r.arm();
        const std::vector<StepTrace> steps =
            r.run_until([](const StepTrace& t) { return t.label == "p3"; }, 100);
        ASSERT_EQ(first_bad(steps), "");
        int events = 0;
        for (const StepTrace& t : steps) {
            for (uint32_t e : t.events) {
                events += e == ev_firing_check[2];
                EXPECT_NE(e, ev_firing_check[1]);
            }
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(g_host.refresh_counts[tok_firing_check[1]], 0u);
        EXPECT_EQ(g_host.refresh_counts[tok_firing_check[2]], 30u);
        rig_unload();
    }
}

// Each engine's firing check is its own variable: only its token is refreshed in its firing
// steps, and its value alone decides (the other engines' variables hold 0.0, which would raise
// the event).
TEST_F(Phases, FiringCheckReadsTheEnginesOwnVariable) {
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(::testing::Message() << "engine " << n);
        r = StartRig{};
        for (int m = 1; m <= 4; ++m) {
            r.script[m].runs_at = m == n ? never : 0; // engine n alone is started
        }
        r.script[n].fires_at = 1;
        r.start(4.0);
        for (int m = 1; m <= 4; ++m) {
            host_set(tok_firing_check[m], m == n ? 1.0 : 0.0);
        }
        r.arm();
        const std::vector<StepTrace> steps =
            r.run_until([](const StepTrace& t) { return t.label == "p3"; }, 100);
        ASSERT_EQ(first_bad(steps), "");
        for (const StepTrace& t : steps) {
            for (uint32_t e : t.events) {
                for (int m = 1; m <= 4; ++m) {
                    EXPECT_NE(e, ev_firing_check[m]) << "engine " << m;
                }
            }
        }
        for (int m = 1; m <= 4; ++m) {
            EXPECT_EQ(g_host.refresh_counts[tok_firing_check[m]], m == n ? 30u : 0u) << m;
        }
        rig_unload();
    }
}

struct EntryCase {
    const char* name;
    double arm_check;
    double switches[5];
    bool event;
};

TEST_F(Phases, Phase3EntryEventNeedsTheLatchAndSwitch0) {
    // Engine 3 of three: the latch clears when switch_count less the truncated arm_check value
    // equals the engine count, 3.
    const EntryCase cases[] = {
        {"latched, switch 0", 0.0, {0, 0, 0, 0, 0}, true},
        {"latched, switch 1", 0.0, {0, 0, 0, 1.0, 0}, false},
        {"latched, switch 0.5", 0.0, {0, 0, 0, 0.5, 0}, false},
        {"latched, switch -0.0", 0.0, {0, 0, 0, -0.0, 0}, true},
        {"latch cleared", 1.0, {0, 1.0, 1.0, 0, 1.0}, false},
        {"latch kept, 3 - 1 is not 3", 1.0, {0, 1.0, 1.0, 0, 0}, true},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        r = StartRig{};
        r.script[3].fires_at = 1;
        r.start(3.0);
        host_set(tok_arm_check, c.arm_check);
        for (int n = 1; n <= 4; ++n) {
            host_set(tok_switch[n], c.switches[n]);
        }
        r.arm();
        const std::vector<StepTrace> steps =
            r.run_until([](const StepTrace& t) { return t.label == "p3"; }, 100);
        ASSERT_EQ(first_bad(steps), "");
        ASSERT_GE(steps.size(), 2u);
        const StepTrace& end = steps[steps.size() - 2]; // the 30th firing step
        int entries = 0;
        for (const StepTrace& t : steps) {
            for (uint32_t e : t.events) {
                entries += e == ev_phase3_entry[3];
            }
        }
        EXPECT_EQ(entries, c.event ? 1 : 0);
        if (c.event) {
            EXPECT_EQ(last_of(end.events), ev_phase3_entry[3]);
        }
        rig_unload();
    }
}

// ---- Phase 3 and the end of the sequence -------------------------------------------------

TEST_F(Phases, Phase3CountsOnlyRunningSteps) {
    // Engine 2 of two; engine 1 queued and not running, so only the countdown ends engine 2's
    // phase 3. Engine 2 runs only at its odd phase-3 steps (its phase 3 begins at step 32).
    r.script[2].fires_at = 1;
    r.script[2].runs = [](int step) { return step >= 32 && step % 2 == 1; };
    r.start(2.0);
    r.arm();
    const std::vector<StepTrace> steps =
        r.run_until([](const StepTrace& t) { return t.engine == 1; }, 1000);
    ASSERT_EQ(first_bad(steps), "");
    EXPECT_EQ(describe(runs_of(steps, 2)), "handx1 p2fx30 p3x720 ");
    EXPECT_EQ(last_of(steps).label, "up");
    EXPECT_EQ(last_of(steps).energr, std::vector<double>{1.0});
}

TEST_F(Phases, SingleEngineEndsAtItsFirstRunningPhase3Step) {
    r.script[1].fires_at = 1;
    r.script[1].runs_at = 33; // not at the first phase-3 step, at the second
    r.start(1.0);
    r.arm();
    const std::vector<StepTrace> steps = run_to_idle(200);
    ASSERT_EQ(first_bad(steps), "");
    EXPECT_EQ(describe(runs_of(steps)), "handx1 p2fx30 p3x2 idlex3 ");
    const StepTrace first_p3 = entry_of(steps, 31);
    EXPECT_EQ(first_p3.energr, std::vector<double>{0.0});
    // The step's own refreshes, then the running values again for phase 3.
    EXPECT_EQ(first_p3.refreshes,
              (std::vector<uint32_t>{0x25C, 0x16C, 0x236, 0x240, 0x24A, 0x254, 0x10B, 0x83, 0xA6,
                                     0xC9, 0xEC, 0x83, 0xA6, 0xC9, 0xEC}));
    EXPECT_TRUE(entry_of(steps, 32).energr.empty());
    ASSERT_NE(host_named(var_energr), nullptr);
    EXPECT_EQ(host_named(var_energr)->value, 0.0);
    EXPECT_EQ(r.arm(), std::vector<uint32_t>{}); // every engine runs: the gate is closed
}

TEST_F(Phases, HoldStageLasts3Point5SecondsOfStepDt) {
    struct Case {
        double dt;
        int holds;
    };
    for (const Case c : {Case{0.5, 7}, Case{1.0, 4}, Case{3.5, 1}, Case{5.0, 1}, Case{0.25, 14}}) {
        SCOPED_TRACE(::testing::Message() << "step_dt " << c.dt);
        r = StartRig{};
        r.start(3.0);
        r.arm();
        ASSERT_EQ(r.step(5.0).label, "up"); // spin 20.0: the spin-up stage is over
        std::vector<StepTrace> steps;
        for (int i = 0; i < c.holds + 1; ++i) {
            steps.push_back(r.step(c.dt));
        }
        ASSERT_EQ(first_bad(steps), "");
        EXPECT_EQ(describe(runs_of(steps)), "holdx" + std::to_string(c.holds) + " rampx1 ");
        rig_unload();
    }
}

TEST_F(Phases, EndOfPhase3ClearsTheSharedHoldTimer) {
    // Engine 2 leaves its hold stage with hold_timer 5.0; engine 1 then reads k_factor 0.0,
    // which skips the spin-up stage, the one that clears hold_timer. Its hold stage still runs:
    // the end of engine 2's phase 3 cleared the timer.
    r.script[2].fires_at = 4;
    r.script[2].runs_at = 35;
    r.script[2].before = [this](int step) {
        if (step == 394) { // engine 2's last phase-3 step
            peer_put_double(off_k_factor, 0.0);
            r.k_factor = 0.0;
        }
    };
    r.start(2.0);
    r.arm();
    EXPECT_EQ(r.step().label, "up");
    EXPECT_EQ(r.step(5.0).label, "up");
    EXPECT_EQ(r.step(5.0).label, "hold");
    const std::vector<StepTrace> steps =
        r.run_until([](const StepTrace& t) { return t.engine == 1; }, 500);
    ASSERT_EQ(first_bad(steps), "");
    EXPECT_EQ(describe(runs_of(steps, 2)), "handx1 p2fx30 p3x360 ");
    EXPECT_EQ(last_of(steps).label, "hold");
}

TEST_F(Phases, EndOfSequenceLeavesOtherEnginesPhases) {
    // Engines 1 and 2 queued; engine 1 starts running on its own while engine 2 is started, so
    // engine 2's first running phase-3 step ends the sequence with engine 1 still in phase 1.
    r.script[2].fires_at = 1;
    r.script[2].runs_at = 32;
    r.start(2.0);
    r.arm();
    r.script[1].runs_at = 0;
    const std::vector<StepTrace> steps = run_to_idle(100);
    ASSERT_EQ(first_bad(steps), "");
    EXPECT_EQ(describe(runs_of(steps)), "handx1 p2fx30 p3x1 idlex3 ");
}

// ---- Decisions -----------------------------------------------------------------------------

struct FiniteCase {
    const char* name;
    double k;
    uint16_t scaler;
};

TEST_F(Phases, NoNonFiniteValueIsWritten) {
    const FiniteCase cases[] = {
        {"scaler 0: spin_ratio 0", 1.0, 0}, {"k 0", 0.0, 1600},       {"k NaN", NAN, 1600},
        {"k infinite", INFINITY, 1600},     {"k tiny", 1e-320, 1600},
    };
    for (const FiniteCase& c : cases) {
        SCOPED_TRACE(c.name);
        r = StartRig{};
        r.k_factor = c.k;
        r.scaler = c.scaler;
        r.script[3].fires_at = 500;
        r.start(3.0);
        r.arm();
        const std::vector<StepTrace> steps =
            r.run_until([](const StepTrace&) { return false; }, 520);
        ASSERT_EQ(first_bad(steps), "");
        int zeros = 0;
        for (const StepTrace& t : steps) {
            ASSERT_NE(t.engine, 0);
            for (const Exchange& x : t.exchanges) {
                for (size_t i = 0; i < x.records.size(); ++i) {
                    if (x.records[i].type == 2 && x.records[i].size == 8) {
                        ASSERT_TRUE(std::isfinite(x.values[i])) << t.label;
                        zeros += x.values[i] == 0.0;
                    }
                }
            }
        }
        EXPECT_GT(zeros, 0);
        rig_unload();
    }
}

struct ChoiceCase {
    const char* name;
    double count_at_arming;
    bool running[5];
    double count_after;
    const char* label; // of the steps after the count changed
};

TEST_F(Phases, ChoiceWhenTheCountChangesAfterArming) {
    const ChoiceCase cases[] = {
        // Engine 3 queued at count 3; at count 2 no rule holds, and no engine was ever chosen:
        // the step ends after the choice.
        {"engine 3, count 3 then 2", 3.0, {0, true, true, false, false}, 2.0, "idle"},
        {"engine 4, count 4 then 3.5", 4.0, {0, true, true, true, false}, 3.5, "idle"},
        // Engine 1 needs no count.
        {"engine 1, count 1 then 0", 1.0, {0, false, false, false, false}, 0.0, "up"},
        {"engine 1, count 1 then NaN", 1.0, {0, false, false, false, false}, NAN, "up"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        r = StartRig{};
        for (int n = 1; n <= 4; ++n) {
            r.script[n].runs_at = c.running[n] ? 0 : never;
        }
        r.start(c.count_at_arming);
        EXPECT_EQ(last_of(r.arm()), ev_arming);
        host_set(tok_count, c.count_after);
        const std::vector<StepTrace> steps =
            r.run_until([](const StepTrace&) { return false; }, 10);
        ASSERT_EQ(first_bad(steps), "");
        EXPECT_EQ(describe(runs_of(steps)), std::string(c.label) + "x10 ");
        EXPECT_EQ(g_peer.violations, 0u) << g_peer.violation;
        rig_unload();
    }
}

} // namespace
