// module_deinit inside each of the module's calls out in turn. An undisturbed start of one engine
// (module_init, the connection, the automatic start's key event, the three phases) is run once
// and every call out it makes is counted: each host service and each 0x482 exchange. Then the
// same start runs once for every call out k, with the host (or the add-on's window procedure)
// calling module_deinit inside the k-th, and once more with module_deinit then module_init.
// After each, the routine that made the call makes no further host call and no exchange. After
// module_deinit alone nothing stays registered or hooked; a module initialised again finishes
// the start from where it stands, as the undisturbed one did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/engine_world.h"
#include "standin/fixture.h"
#include "standin/keyboard.h"
#include "standin/numbers.h"
#include "standin/watch.h"

namespace {

// One engine, a call every simulated second: a whole start in a few dozen calls.
constexpr int engine = 1;
constexpr int calls_to_run = 10; // from firing to running
constexpr int arm_call = 3;      // 0x102B0 comes before this periodic call
constexpr int calls = 52;        // the undisturbed start is over at the 45th

double call_time(int call) {
    return 10.0 + call;
}

// A call out of the module: a host service (its kind, and which of that kind it is, counted
// from 1) or an exchange (which, counted from 1). `where` says what made it, for the reader.
struct CallOut {
    bool exchange;
    HostCallKind kind;
    int ordinal;
    std::string where;
};

// What the call into the module inside the chosen call out left behind it.
struct Cut {
    bool then_init;
    bool fired;
    long long host_calls_after;
    uint32_t exchanges_after;
};
Cut g_cut;

void deinit_inside() {
    rig_deinit();
    if (g_cut.then_init) {
        rig_init();
    }
    g_cut.fired = true;
    g_cut.host_calls_after = g_host.calls_total;
    g_cut.exchanges_after = g_peer.exchanges;
}

// ---- Counting the calls out of an undisturbed start ------------------------------------------

struct Counter {
    std::vector<CallOut> outs;
    int per_kind[16] = {};
    int logged = 0; // host log entries counted
    std::string where;

    void host_calls() {
        for (; logged < g_host.log_count; ++logged) {
            const HostCallKind kind = g_host.log[logged].kind;
            const int ordinal = ++per_kind[static_cast<int>(kind)];
            outs.push_back(CallOut{false, kind, ordinal, where});
        }
    }
    void cleared() { logged = 0; }
};
Counter* g_counter;

void count_exchange(void*) {
    g_counter->host_calls(); // those made before it
    g_counter->outs.push_back(
        CallOut{true, HostCallKind{}, static_cast<int>(g_peer.exchanges), g_counter->where});
}

// ---- One start ---------------------------------------------------------------------------------

// Key events of the start that an undisturbed one raises once each.
struct Milestones {
    int phase1_end;
    int phase3_entry;
    bool operator==(const Milestones& o) const {
        return phase1_end == o.phase1_end && phase3_entry == o.phase3_entry;
    }
};

struct StartResult {
    std::string failure; // the first check that failed, or ""
    Milestones milestones;
    bool running;      // the engine runs at the end
    double energr;     // EnergR at the end
    int energr_sets;   // how often it was set
    bool unwired;      // nothing registered or hooked after the cut (module_deinit alone)
    bool cut_happened; // the chosen call out came
};

// Runs one start. With `cut`, the module is shut down (and with `then_init` initialised again)
// inside that call out; without, `counter` counts every call out.
StartResult run_start(const CallOut* cut, bool then_init, Counter* counter) {
    StartResult result{};
    if (!rig_load()) {
        result.failure = g_rig.error;
        return result;
    }
    watch_reset();
    engine_world_reset(calls_to_run);
    host_set(tok_count, 1.0);
    watch_peer_start();
    g_cut = Cut{then_init, false, 0, 0};
    if (counter != nullptr) {
        g_counter = counter;
        g_peer.on_exchange = count_exchange;
    }
    if (cut != nullptr && cut->exchange) {
        g_peer.knobs.reenter_at = static_cast<uint32_t>(cut->ordinal);
        g_peer.knobs.reenter = deinit_inside;
    } else if (cut != nullptr) {
        g_host.knobs.reenter_kind = cut->kind;
        g_host.knobs.reenter_at = cut->ordinal;
        g_host.knobs.reenter = deinit_inside;
    }
    bool ask_again = false; // the automatic start was cut short: the pilot asks again
    // One of the host's calls into the module; answers whether the run goes on.
    const auto call = [&](const std::string& where, void (*body)(int), int i) {
        if (counter != nullptr) {
            counter->where = where;
        }
        const bool before = g_cut.fired;
        body(i);
        if (counter != nullptr) {
            counter->host_calls();
        }
        if (!before && g_cut.fired) {
            if (g_host.calls_total != g_cut.host_calls_after) {
                result.failure = "a host call after module_deinit, in " + where;
            } else if (g_peer.exchanges != g_cut.exchanges_after) {
                result.failure = "an exchange after module_deinit, in " + where;
            }
            if (!then_init) {
                const int hooks = keyboard_hook_count(); // -1: not countable here
                result.unwired = g_host.periodic == nullptr && g_host.key_handler == nullptr &&
                                 g_host.periodic_registrations == 0 &&
                                 g_host.key_handler_registrations == 0 && hooks <= 0;
                return false;
            }
            ask_again = where == "the automatic start's key event";
        }
        return result.failure.empty();
    };
    bool going = call(
        "module_init", [](int) { rig_init(); }, 0);
    for (int i = 0; going && i < calls; ++i) {
        engine_world_tick(i);
        if (i == arm_call || ask_again) {
            ask_again = false;
            going = call(
                "the automatic start's key event", [](int) { host_key_event(ev_auto_start); }, i);
        }
        going = going && call(
                             "periodic call " + std::to_string(i),
                             [](int at) { host_tick(call_time(at)); }, i);
        for (int e = 0; e < g_host.log_count; ++e) {
            const HostCall& c = g_host.log[e];
            if (c.kind == HostCallKind::raise_key_event) {
                result.milestones.phase1_end += c.a == ev_phase1_end[engine];
                result.milestones.phase3_entry += c.a == ev_phase3_entry[engine];
            }
        }
        watch_host_log();
        if (counter != nullptr) {
            counter->cleared();
        }
        peer_clear_log();
        if (g_watch.breaks != 0 || g_peer.violations != 0) {
            result.failure = std::string("invariant: ") + g_watch.first + g_peer.violation;
            going = false;
        }
    }
    result.cut_happened = g_cut.fired;
    result.running = host_get(tok_running[engine]) == 1.0;
    const NamedVar* energr = host_named(var_energr);
    result.energr = energr != nullptr ? energr->value : -1.0;
    result.energr_sets = energr != nullptr ? energr->sets : 0;
    g_peer.on_exchange = nullptr;
    rig_unload();
    return result;
}

std::string describe(const CallOut& c) {
    static const char* const kinds[] = {
        "an element service", "refresh_var",     "find_named_var",  "register_named_var",
        "set_named_var",      "raise_key_event", "add_key_handler", "remove_key_handler",
        "add_periodic",       "remove_periodic"};
    const std::string what =
        c.exchange ? "exchange" : kinds[static_cast<int>(c.kind)] + std::string(" call");
    return what + " " + std::to_string(c.ordinal) + ", in " + c.where;
}

// Each failing call out is told, up to this many; then only their number.
constexpr int shown = 20;

class ShutdownSweep : public ::testing::Test {
  protected:
    void SetUp() override {
        Counter counter;
        plain = run_start(nullptr, false, &counter);
        outs = counter.outs;
    }

    StartResult plain;
    std::vector<CallOut> outs;
};

// The undisturbed start the sweep counts from: it ends with the engine running and EnergR back
// at 0.0, each of its milestones once.
TEST_F(ShutdownSweep, TheUndisturbedStartFinishes) {
    ASSERT_EQ(plain.failure, "");
    EXPECT_TRUE(plain.running);
    EXPECT_EQ(plain.energr, 0.0);
    EXPECT_EQ(plain.energr_sets, 2);
    EXPECT_EQ(plain.milestones.phase1_end, 1);
    EXPECT_EQ(plain.milestones.phase3_entry, 1);
    EXPECT_GT(outs.size(), 100u);
}

// module_deinit inside call out k: no host call and no exchange after it in that routine, and
// nothing left registered or hooked.
TEST_F(ShutdownSweep, DeinitInsideEachCallOutEndsTheRoutineAndUnwires) {
    ASSERT_EQ(plain.failure, "");
    int failures = 0;
    for (const CallOut& c : outs) {
        const StartResult r = run_start(&c, false, nullptr);
        const bool ok = r.failure.empty() && r.cut_happened && r.unwired;
        if (!ok && ++failures <= shown) {
            ADD_FAILURE() << describe(c) << ": "
                          << (!r.failure.empty() ? r.failure
                              : !r.cut_happened  ? "the call out never came"
                                                 : "left registered or hooked");
        }
    }
    EXPECT_EQ(failures, 0) << "call outs failed, of " << outs.size();
}

// module_deinit then module_init inside call out k: no host call and no exchange after them in
// that routine, and the module finishes the start as the undisturbed one did.
TEST_F(ShutdownSweep, DeinitAndInitInsideEachCallOutFinishTheStart) {
    ASSERT_EQ(plain.failure, "");
    int failures = 0;
    for (const CallOut& c : outs) {
        const StartResult r = run_start(&c, true, nullptr);
        std::string why = r.failure;
        if (why.empty() && !r.cut_happened) {
            why = "the call out never came";
        } else if (why.empty() && !r.running) {
            why = "the engine does not run";
        } else if (why.empty() && (r.energr != 0.0 || r.energr_sets < 2)) {
            why = "EnergR not set and cleared";
        } else if (why.empty() && !(r.milestones == plain.milestones)) {
            why = "phase-1 end events " + std::to_string(r.milestones.phase1_end) +
                  ", phase-3 entry events " + std::to_string(r.milestones.phase3_entry);
        }
        if (!why.empty() && ++failures <= shown) {
            ADD_FAILURE() << describe(c) << ": " << why;
        }
    }
    EXPECT_EQ(failures, 0) << "call outs failed, of " << outs.size();
}

} // namespace
