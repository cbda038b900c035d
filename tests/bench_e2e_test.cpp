// Whole starts on the bench: the module (in the win32 build the real .gau under wine) around the
// bench's engines, judged only by what the bench sees at the module's interfaces. Ctrl+E is
// typed as real keyboard input where a case asks for it, and otherwise handed to the module's
// keyboard hook procedure.
#include <gtest/gtest.h>

#include <algorithm>

#include "bench/chart.h"
#include "bench/scenario.h"
#include "bench/timeline.h"

namespace {

using Order = std::vector<int>;

ScenarioResult run(const ScenarioOptions& o) {
    ScenarioResult r = run_scenario(o);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.peer_violations, 0) << r.peer_violation;
    return r;
}

std::string timeline_text(const ScenarioResult& r) {
    std::string out;
    for (const TimelineEntry& e : r.timeline) {
        out += timeline_line(e) + "\n";
    }
    return out;
}

// Every engine of the aircraft came to run, the module took them in `order`, and it ended the
// sequence at the phase-3 step that found every engine running.
void expect_full_start(const ScenarioOptions& o, const ScenarioResult& r, const Order& order) {
    EXPECT_EQ(r.work_order, order) << timeline_text(r);
    EXPECT_EQ(r.run_order, order);
    ASSERT_GE(r.over_at, 0.0) << timeline_text(r);
    EXPECT_FALSE(r.time_limit_hit);
    for (int n = 1; n <= o.engines; ++n) {
        EXPECT_TRUE(r.engine[n].running) << "engine " << n;
        EXPECT_EQ(r.engine[n].last_stage, Stage::idle) << "engine " << n;
    }
    // The last engine's phase 3 ends at its first step with every engine running.
    const EngineSummary& last = r.engine[order.back()];
    EXPECT_EQ(last.phase3_end, r.over_at);
    EXPECT_LT(last.phase3_end - last.running_at, 0.1);
    // EnergR: on at each engine's phase 1, off at its phase 3.
    EXPECT_EQ(r.energr_sets, 2 * static_cast<int>(order.size()));
}

// The default aircraft's whole start, whatever the command.
void expect_four_engine_start(const ScenarioOptions& o, const ScenarioResult& r) {
    expect_full_start(o, r, {3, 4, 2, 1});
    // Each engine before the last runs in for its 360 running steps: 10 s at 36 steps a
    // second, longer where the calls' rounding skips a step.
    for (int n : {3, 4, 2}) {
        const EngineSummary& e = r.engine[n];
        EXPECT_GE(e.phase3_end - e.running_at, 10.0) << "engine " << n;
        EXPECT_LT(e.phase3_end - e.running_at, 20.0) << "engine " << n;
    }
    const double total = r.over_at - r.command_at;
    EXPECT_GT(total, 40.0);
    EXPECT_LT(total, 120.0);
}

TEST(BenchE2E, FourEnginesByCtrlE) {
    for (KeyInput keys : {KeyInput::typed, KeyInput::hook}) {
        SCOPED_TRACE(keys == KeyInput::typed ? "typed" : "handed to the hook");
        ScenarioOptions o;
        o.command = StartCommand::ctrl_e;
        o.keys = keys;
        const ScenarioResult r = run(o);
        expect_four_engine_start(o, r);
        // The E keystrokes never reach the window; the hook arms on E down and on E up.
        EXPECT_NE(timeline_text(r).find("swallowed"), std::string::npos);
    }
}

TEST(BenchE2E, SingleEngineAircraft) {
    ScenarioOptions o;
    o.engines = 1;
    o.command = StartCommand::ctrl_e;
    const ScenarioResult r = run(o);
    expect_full_start(o, r, {1});
}

TEST(BenchE2E, KeyEvent102B0AtEveryRate) {
    for (double rate : {18.0, 36.0, 50.0, 60.0}) {
        SCOPED_TRACE(rate);
        ScenarioOptions o;
        o.command = StartCommand::key_event;
        o.rate = rate;
        const ScenarioResult r = run(o);
        expect_full_start(o, r, {3, 4, 2, 1});
    }
}

TEST(BenchE2E, EnginesRunningAlreadyAreLeftAlone) {
    ScenarioOptions o;
    o.engine[1].running_at_start = true;
    o.engine[3].running_at_start = true;
    const ScenarioResult r = run(o);
    expect_full_start(o, r, {4, 2});
    EXPECT_LT(r.engine[1].phase1_at, 0.0);
    EXPECT_LT(r.engine[3].phase1_at, 0.0);
}

TEST(BenchE2E, EveryEngineRunningAlreadyIsNothingToStart) {
    ScenarioOptions o;
    for (int n = 1; n <= 4; ++n) {
        o.engine[n].running_at_start = true;
    }
    const ScenarioResult r = run(o);
    EXPECT_TRUE(r.work_order.empty()) << timeline_text(r);
    EXPECT_EQ(r.key_events, 0);
    const std::string summary = scenario_summary(o, r);
    EXPECT_NE(summary.find("nothing to start: every engine was running"), std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("sequence not over"), std::string::npos);
}

TEST(BenchE2E, EngineThatNeverFiresHoldsTheSequenceInPhase2) {
    ScenarioOptions o;
    o.command = StartCommand::key_event;
    o.engine[3].never_fires = true;
    o.time_limit = 40;
    const ScenarioResult r = run(o);
    EXPECT_TRUE(r.time_limit_hit);
    EXPECT_LT(r.over_at, 0.0);
    EXPECT_EQ(r.work_order, Order{3}) << timeline_text(r);
    EXPECT_TRUE(r.run_order.empty());
    EXPECT_EQ(r.engine[3].last_stage, Stage::cranking);
    EXPECT_GE(r.engine[3].last_step_at, 39.9); // stepped to the end
    // Cranked on without limit: 180 per second from about 400.
    ASSERT_FALSE(r.samples.empty());
    EXPECT_GT(r.samples.back().speed[3], 4000.0);
}

TEST(BenchE2E, SecondStartKeyStopsTheStart) {
    ScenarioOptions o;
    o.command = StartCommand::key_event;
    o.second_start_key_at = 8.0;
    const ScenarioResult r = run(o);
    EXPECT_EQ(r.work_order, Order{3});
    EXPECT_TRUE(r.run_order.empty());
    EXPECT_LT(r.engine[3].last_step_at, 8.0);
    EXPECT_EQ(stage_phase(r.engine[3].last_stage), 1);
    EXPECT_LT(r.over_at, 0.0);
    EXPECT_FALSE(r.time_limit_hit); // the run ended when the module stayed idle
}

TEST(BenchE2E, EngineThatStopsLaterKeepsTheSequenceFromEnding) {
    ScenarioOptions o;
    o.command = StartCommand::key_event;
    o.engine[3].stops_at = 30.0;
    const ScenarioResult r = run(o);
    EXPECT_EQ(r.work_order, (Order{3, 4, 2, 1}));
    EXPECT_FALSE(r.engine[3].running);
    for (int n : {1, 2, 4}) {
        EXPECT_TRUE(r.engine[n].running) << "engine " << n;
    }
    // Engine 1 runs in for its whole countdown; nothing ends the sequence.
    EXPECT_LT(r.over_at, 0.0);
    EXPECT_GE(r.engine[1].phase3_end - r.engine[1].running_at, 10.0);
}

TEST(BenchE2E, FsuipcAbsentOrRefusing) {
    struct Case {
        FsuipcMode fsuipc;
        StartCommand command;
        long long key_events; // Ctrl+E arms on E down and E up; 0x102B0 is dropped
    };
    for (const Case& c : {Case{FsuipcMode::absent, StartCommand::ctrl_e, 4},
                          Case{FsuipcMode::absent, StartCommand::key_event, 0},
                          Case{FsuipcMode::refusing, StartCommand::key_event, 0},
                          Case{FsuipcMode::too_old, StartCommand::key_event, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.fsuipc) * 10 + static_cast<int>(c.command));
        ScenarioOptions o;
        o.fsuipc = c.fsuipc;
        o.command = c.command;
        const ScenarioResult r = run(o);
        EXPECT_TRUE(r.work_order.empty()) << timeline_text(r);
        EXPECT_EQ(r.key_events, c.key_events);
        EXPECT_EQ(r.energr_sets, 0);
        // Six attempts, then the module gives up for good; the summary says so.
        EXPECT_LE(r.exchanges, 6u);
        EXPECT_FALSE(r.time_limit_hit);
        const std::string summary = scenario_summary(o, r);
        EXPECT_NE(summary.find("nothing started: FSUIPC"), std::string::npos) << summary;
        EXPECT_NE(summary.find("gave up on it after six failed attempts"), std::string::npos);
        EXPECT_EQ(summary.find("sequence not over"), std::string::npos);
    }
}

} // namespace
