// The key-sequence state machine cell by cell: every state 0..5 against every kind of event that
// passes the gate. States 0 and 2 answer every later event alike, so the state is read from the
// module's record here; what the host receives and the disarm are checked alongside.
#include <string>

#include "module/start_state.h"
#include "tests/commands_rig.h"

namespace {

enum class Effect { none, replay, arm, disarm };

struct Cell {
    int32_t from;
    uint32_t event;
    int32_t to;
    int32_t selected; // selected_engine afterwards; every cell starts with engine 4 selected
    Effect effect;
};

// Engine 1 runs, engines 2 to 4 do not.
constexpr uint32_t sel_free = 0x10003;    // select engine 2
constexpr uint32_t sel_running = 0x10002; // select engine 1

// clang-format off
const Cell table[] = {
    // state 0
    {0, ev_open, 1, 4, Effect::none},      {0, sel_free, 0, 2, Effect::none},
    {0, sel_running, 0, 1, Effect::none},   {0, ev_confirm, 3, 4, Effect::replay},
    {0, ev_start_key, 4, 4, Effect::none},     {0, ev_auto_start, 0, 4, Effect::arm},
    {0, ev_replay_tail, 0, 4, Effect::none},
    // state 1: only an engine that does not run is taken
    {1, ev_open, 1, 4, Effect::none},      {1, sel_free, 2, 2, Effect::none},
    {1, sel_running, 1, 4, Effect::none},   {1, ev_confirm, 3, 4, Effect::replay},
    {1, ev_start_key, 4, 4, Effect::none},     {1, ev_auto_start, 1, 4, Effect::arm},
    {1, ev_replay_tail, 1, 4, Effect::none},
    // state 2
    {2, ev_open, 1, 4, Effect::none},      {2, sel_free, 2, 2, Effect::none},
    {2, sel_running, 2, 1, Effect::none},   {2, ev_confirm, 3, 4, Effect::replay},
    {2, ev_start_key, 4, 4, Effect::none},     {2, ev_auto_start, 2, 4, Effect::arm},
    {2, ev_replay_tail, 2, 4, Effect::none},
    // state 3: left only by the start key
    {3, ev_open, 3, 4, Effect::none},      {3, sel_free, 3, 2, Effect::none},
    {3, sel_running, 3, 1, Effect::none},   {3, ev_confirm, 3, 4, Effect::none},
    {3, ev_start_key, 4, 4, Effect::none},     {3, ev_auto_start, 3, 4, Effect::arm},
    {3, ev_replay_tail, 3, 4, Effect::none},
    // state 4: the second start key disarms
    {4, ev_open, 1, 4, Effect::none},      {4, sel_free, 4, 2, Effect::none},
    {4, sel_running, 4, 1, Effect::none},   {4, ev_confirm, 3, 4, Effect::replay},
    {4, ev_start_key, 5, 4, Effect::disarm},   {4, ev_auto_start, 4, 4, Effect::arm},
    {4, ev_replay_tail, 4, 4, Effect::none},
    // state 5
    {5, ev_open, 1, 4, Effect::none},      {5, sel_free, 5, 2, Effect::none},
    {5, sel_running, 5, 1, Effect::none},   {5, ev_confirm, 3, 4, Effect::replay},
    {5, ev_start_key, 5, 4, Effect::none},     {5, ev_auto_start, 5, 4, Effect::arm},
    {5, ev_replay_tail, 5, 4, Effect::none},
};
// clang-format on

// Events that are not in the handler's table, beside 0x10062 in the table above.
constexpr uint32_t other_events[] = {0x10001, 0x10006, ev_arm_check_low, ev_arming, 0, 0xFFFFFFFF};

class KeyState : public CommandRig {
  protected:
    // A fresh module with the gate open, in state `from` with engine 4 selected and an
    // automatic start armed that has spent 1.5 s in the hold stage.
    void enter(int32_t from, Delivery delivery) {
        ASSERT_TRUE(rig_load()) << g_rig.error;
        time_ = 0.0;
        start(4.0, {0, 1.0, 0.0, 0.0, 0.0});
        g_start.key_state = from;
        g_start.selected_engine = 4;
        g_start.auto_armed = 1;
        g_start.hold_timer = 1.5;
        g_host.delivery = delivery;
    }

    static void expect(const Cell& c) {
        EXPECT_EQ(g_start.key_state, c.to);
        EXPECT_EQ(g_start.selected_engine, c.selected);
        std::vector<uint32_t> events;
        if (c.effect == Effect::replay) {
            events = replay_of(4);
        } else if (c.effect == Effect::arm) {
            events = {ev_arm_check_low, ev_arming};
        }
        EXPECT_EQ(raised(), events);
        const bool disarmed = c.effect == Effect::disarm;
        EXPECT_EQ(g_start.auto_armed, disarmed ? 0 : 1);
        EXPECT_EQ(g_start.hold_timer, disarmed ? 0.0 : 1.5);
    }
};

TEST_F(KeyState, EveryStateAgainstEveryEvent) {
    for (Delivery d : deliveries) {
        for (const Cell& c : table) {
            SCOPED_TRACE(std::string(delivery_name(d)) + ": state " + std::to_string(c.from) +
                         ", event " + std::to_string(c.event));
            enter(c.from, d);
            key(c.event);
            expect(c);
        }
        for (int32_t from = 0; from <= 5; ++from) {
            for (uint32_t e : other_events) {
                SCOPED_TRACE(std::string(delivery_name(d)) + ": state " + std::to_string(from) +
                             ", other event " + std::to_string(e));
                enter(from, d);
                key(e);
                expect(Cell{from, e, from, 4, Effect::none});
            }
        }
    }
}

TEST_F(KeyState, SelectOfANaNEngineAfterOpenChangesNothing) {
    enter(1, Delivery::record);
    set_running({0, 1.0, std::nan(""), 0.0, 0.0});
    key(sel_free);
    EXPECT_EQ(g_start.key_state, 1);
    EXPECT_EQ(g_start.selected_engine, 4);
}

TEST_F(KeyState, EachCallStoresTheLookedUpEnergRId) {
    enter(0, Delivery::record);
    g_start.energr_id = 0;
    key(ev_replay_tail);
    ASSERT_NE(host_named("EnergR"), nullptr);
    EXPECT_EQ(g_start.energr_id, host_named("EnergR")->id);
}

} // namespace
