// The sequencer's state record where the host and the add-on cannot show it: the connection
// counters, step_dt between steps, switch_count and the auto-start latch, and what arming
// writes. Native only: the module is linked into this program.
#include <gtest/gtest.h>

#include <cmath>

#include "commands/commands.h"
#include "module/catalogue.h"
#include "platform/standin.h"
#include "module/start_state.h"
#include "tests/start_rig.h"

namespace {

using namespace rig;

// Each test starts on a freshly loaded module. SetUp stops the test with g_rig.error if the load
// fails, and TearDown unloads the module so that no state leaks into the next test.
class SequencerState : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(rig_load()) << g_rig.error; }
    void TearDown() override { rig_unload(); }
};

// With no add-on window, each tick up to the sixth adds a failure and looks for the window once.
// From the sixth tick gave_up is 1, so the seventh tick neither counts nor looks: seven ticks, six
// window searches.
TEST_F(SequencerState, AbsentAddOnCountsSixFailuresAndStops) {
    rig_init();
    const int finds = g_standin.find_window_calls;
    for (int call = 1; call <= 7; ++call) {
        host_tick(call);
        EXPECT_EQ(g_start.connect_failures, call < 7 ? call : 6) << call;
        EXPECT_EQ(g_start.gave_up, call >= 6 ? 1 : 0) << call;
        EXPECT_EQ(g_start.connected, 0);
    }
    EXPECT_EQ(g_standin.find_window_calls - finds, 6);
}

// The first tick has no earlier time, so step_dt stays 0. A NaN time, the tick just after it and a
// time earlier than the last all leave time_delta at 0 and step_dt at 0.02.
TEST_F(SequencerState, StepDtBetweenCalls) {
    rig_init();
    host_tick(100.0);
    EXPECT_EQ(g_start.step_dt, 0.0);
    host_tick(100.02);
    // The expected value is the same double subtraction, so exact equality holds where a 0.02
    // literal might differ in its last bit.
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

// One latch case: arm_check and four switch values written to the host, then the expected
// switch_count and latch after the second tick.
struct LatchCase {
    double arm_check;
    double switches[4];
    int switch_count;
    int latched_after;
};

// All cases fit switch_count as the truncated sum of the switches plus arm_check. The latch is
// cleared only when switch_count less truncated arm_check equals the previous step's count. Case
// two: 1+1+1 gives 3, 3-1 gives 2, which equals 2, so the latch is cleared.
TEST_F(SequencerState, SwitchCountAndTheLatch) {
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
        // A reload per case keeps one case's state out of the next. The first tick, at count 2,
        // records the previous step's engine count.
        ASSERT_TRUE(rig_load()) << g_rig.error;
        host_set(tok_count, 2.0);
        rig_init();
        host_tick(1.0);
        // Forced to 1 so the second tick shows whether the latch test clears it.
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

// The count drops to 1 before tick 2. The switch total of 1 is still compared with the earlier 2,
// so the latch holds. Only on tick 3, with 1 taken in, does it clear.
TEST_F(SequencerState, LatchUsesTheCountOfThePreviousStep) {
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

// While not connected, a tick still sums the running values (1.0 + 0.5 = 1.5) and resets step_dt
// and current_engine, whatever phase and auto_armed held.
TEST_F(SequencerState, StepWhileNotConnectedSumsAndResets) {
    host_set(tok_count, 4.0);
    host_set(tok_running[2], 1.0);
    host_set(tok_running[4], 0.5);
    rig_init();
    g_start.phase[0] = 1;
    g_start.auto_armed = 1;
    g_start.phase[3] = 1;
    host_tick(1.0);
    EXPECT_EQ(g_start.running_sum, 1.5);
    EXPECT_EQ(g_start.step_dt, 0.0);
    EXPECT_EQ(g_start.current_engine, 0);
}

struct ArmCase {
    const char* name;
    double count;
    double running[5];
    int marked[5];   // 1 marked for phase 1, 0 given phase 0, -1 not examined
    int armed_after; // phase[0] and auto_armed, both preset to 0
};

// Engines 1 to the truncated count, capped at 4, are examined. A count of 2.5 examines two and NaN
// examines none. Idle engines, including -0.0, go to phase 1 with spin 0. Running ones, including
// NaN, go to phase 0 with spin kept. Unexamined ones keep 3 and 7.
TEST_F(SequencerState, ArmingWritesOnlyWhatItShould) {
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
        // Written straight into g_vars so arm_auto_start reads them with no tick in between.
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
        // Set to 1 in every case, even when no engine is marked.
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

// With count 0 nothing is marked, and an earlier arming is kept rather than cleared.
TEST_F(SequencerState, ArmingKeepsAnEarlierArmingWhenNothingIsMarked) {
    rig_init();
    g_start.phase[0] = 1;
    g_start.auto_armed = 1;
    g_vars.engine_count_var.value = 0.0;
    arm_auto_start();
    EXPECT_EQ(g_start.phase[0], 1);
    EXPECT_EQ(g_start.auto_armed, 1);
}

} // namespace
