// What the start-command tests share: the event numbers as the host knows them, the ways a host
// hands raised events back, and a rig that wires the module, connects it to the add-on and runs one
// sequencer step so that the key handler's gate is open (engine count above the running sum, link
// not given up).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "standin/fixture.h"
#include "standin/numbers.h"

// The five events the host receives when a selection of engine n is confirmed.
inline std::vector<uint32_t> replay_of(int n) {
    return {ev_open, ev_select[n], ev_confirm, ev_replay_tail, ev_replay_tail};
}

// Key events raised since the host's log was last cleared.
inline std::vector<uint32_t> raised() {
    std::vector<uint32_t> out(host_log_capacity);
    out.resize(static_cast<size_t>(host_raised_events(out.data(), host_log_capacity)));
    return out;
}

inline int count_of(const std::vector<uint32_t>& events, uint32_t event) {
    int n = 0;
    for (uint32_t e : events) {
        n += e == event;
    }
    return n;
}

// The ways a host hands the key events it raised back to the module, and their names for traces.
inline constexpr Delivery deliveries[] = {Delivery::record, Delivery::nested, Delivery::deferred};

inline const char* delivery_name(Delivery d) {
    switch (d) {
    case Delivery::record:
        return "record";
    case Delivery::nested:
        return "nested";
    case Delivery::deferred:
        return "deferred";
    }
    return "?";
}

using Running = std::array<double, 5>; // running value of engines 1..4; entry 0 unused

class CommandRig : public ::testing::Test {
  protected:
    static constexpr double step = 0.05; // above 1/36 s: every tick is a sequencer step

    void SetUp() override { ASSERT_TRUE(rig_load()) << g_rig.error; }
    void TearDown() override { rig_unload(); }

    // The module wired, the add-on present (unless told otherwise) and one step taken with
    // `count` engines running as given; the host's log is empty afterwards.
    void start(double count, const Running& running, bool add_on = true) {
        if (add_on) {
            peer_start();
            peer_put_double(off_k_factor, 1.0); // k_factor 1.0
            peer_put16(off_scaler, 4);          // spin ratio 1.0
        }
        rig_init();
        set_running(running);
        host_set(tok_count, count);
        tick();
        host_clear_log();
    }

    static void set_running(const Running& running) {
        for (int n = 1; n <= 4; ++n) {
            host_set(tok_running[n], running[static_cast<size_t>(n)]);
        }
    }

    void tick() {
        time_ += step;
        host_tick(time_);
        settle();
    }

    // One key event from the host; the handler answers false whatever it does. With deferred
    // delivery the events it raised are handed back before this returns.
    static void key(uint32_t event) {
        EXPECT_FALSE(host_key_event(event)) << std::hex << event;
        settle();
    }

    static void keys(std::initializer_list<uint32_t> events) {
        for (uint32_t e : events) {
            key(e);
        }
    }

    static void settle() {
        for (int round = 0; round < 8 && g_host.deferred_count > 0; ++round) {
            host_deliver_deferred();
        }
    }

    double time_ = 0.0;
};
