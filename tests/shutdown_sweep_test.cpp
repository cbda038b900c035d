// module_deinit inside each of the module's calls out in turn, in every routine the host or
// Windows calls: module_init, the periodic call, the key handler for each event it acts on and
// the keyboard hook's Ctrl+E. Each scenario of the table below (an automatic start of one engine
// asked for by its key event, by Ctrl+E, and one that the manual key sequence disarms on the way)
// is run once undisturbed and every call out of its swept routines is counted: each host service
// and each 0x482 exchange. Then the scenario runs once for every call out k, with the host (or
// the add-on's window procedure) calling module_deinit inside the k-th, and once more with
// module_deinit then module_init.
//
// After each, the routine that made the call makes no further host call and no exchange. After
// module_deinit alone nothing stays registered or hooked. Where the module is linked in (natively),
// the routine also changes nothing of StartState after its call out but to put back what it set
// for the call itself: after module_deinit alone, and after module_deinit then module_init, whose
// new life starts only when the host or the pilot asks again, never from the rest of a routine of
// the old one. A module initialised again goes on
// from where it stands as an undisturbed one would: the pilot gives the key event or keystroke
// that was cut short once more, the start finishes as the undisturbed one did, and the first step
// of the new life advances by the time since the last step that took its interval, no more: an
// interval carried over from a step cut short shows, whatever its cause.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "standin/engine_world.h"
#include "standin/fixture.h"
#include "standin/keyboard.h"
#include "standin/numbers.h"
#include "standin/reader.h"
#include "standin/watch.h"

#ifdef ES_MODULE_LINKED_IN
// Natively the module is linked into this program: its state can be read.
#include <cstddef>
#include <cstring>

#include "module/start_state.h"
#endif

namespace {

// One engine, a call every simulated second: a whole start in a few dozen calls.
constexpr int engine = 1;
constexpr int calls_to_run = 10; // from firing to running
constexpr uint8_t vk_lcontrol = 0xA2;
constexpr uint8_t vk_e = 0x45;

double call_time(int call) {
    return 10.0 + call;
}

// ---- The routines and the scenarios that call them -------------------------------------------

// A call into the module besides module_init and the periodic calls: a key event handed to the
// key handler, or a keystroke handed to the keyboard hook procedure.
struct Action {
    int call;         // made just before this periodic call
    const char* what; // the routine, for the reader
    uint32_t event;   // the key event; 0 for a keystroke
    uint8_t vk;       // the keystroke's key, going down or up
    bool down;
};

Action key_event(int call, const char* what, uint32_t event) {
    return Action{call, what, event, 0, false};
}

Action keystroke(int call, const char* what, uint8_t vk, bool down) {
    return Action{call, what, 0, vk, down};
}

struct Scenario {
    const char* name;
    std::vector<Action> actions;
    int calls;      // periodic calls made; the undisturbed start is over well before
    bool sweep_all; // module_init's and the periodic calls' calls out swept too, not only the
                    // actions'
};

// The disarming scenario stops the start in its spin-up stage and asks for it again later, so
// that it runs from speed 0.0 once more.
const Scenario scenarios[] = {
    {"the automatic start command",
     {key_event(3, "the automatic start's key event", ev_auto_start)},
     52,
     true},
    {"Ctrl+E",
     {keystroke(3, "Ctrl going down", vk_lcontrol, true),
      keystroke(3, "Ctrl+E: E going down", vk_e, true),
      keystroke(3, "Ctrl+E: E going up", vk_e, false),
      keystroke(3, "Ctrl going up", vk_lcontrol, false)},
     52,
     false},
    {"the manual key sequence",
     {key_event(3, "the automatic start's key event", ev_auto_start),
      key_event(6, "the sequence's opening event", ev_open),
      key_event(6, "engine 1 selected", ev_select[engine]),
      key_event(6, "the confirmation and its replay", ev_confirm),
      key_event(6, "the first start key", ev_start_key),
      key_event(6, "the second start key, which disarms", ev_start_key),
      key_event(9, "the automatic start's key event again", ev_auto_start)},
     60,
     false},
};

// ---- A call out, and the call made inside it ----------------------------------------------

// A call out of the module: a host service (its kind, and which of that kind it is, counted
// from 1) or an exchange (which, counted from 1). `where` says what made it, for the reader.
struct CallOut {
    bool exchange;
    HostCallKind kind;
    int ordinal;
    std::string where;
    bool swept; // made by a routine the scenario sweeps
};

// What the call into the module inside the chosen call out left behind it.
struct Cut {
    bool then_init;
    bool fired;
    int log_at; // the host's log entries before it (the last is the call it came in, if a
                // host call)
    long long host_calls_after;
    uint32_t exchanges_after;
#ifdef ES_MODULE_LINKED_IN
    StartState state_after; // as module_deinit (and module_init) left it
#endif
};
Cut g_cut;

void deinit_inside() {
    g_cut.log_at = g_host.log_count;
    rig_deinit();
    if (g_cut.then_init) {
        rig_init();
    }
    g_cut.fired = true;
    g_cut.host_calls_after = g_host.calls_total;
    g_cut.exchanges_after = g_peer.exchanges;
#ifdef ES_MODULE_LINKED_IN
    std::memcpy(&g_cut.state_after, &g_start, sizeof g_start);
#endif
}

#ifdef ES_MODULE_LINKED_IN
// StartState as the routine under way found it at its entry.
StartState g_state_at_entry;
#endif

void note_state_at_entry() {
#ifdef ES_MODULE_LINKED_IN
    std::memcpy(&g_state_at_entry, &g_start, sizeof g_start);
#endif
}

// "" when the routine cut short changed nothing of StartState after its call out: each value is
// as the cut left it, or put back as the routine found it at its entry (a value it set for the
// call itself, taken back). The result code of the link call that was cut is the call's own
// answer, stored by the client as the message returns: it is not the routine going on. Where the
// module is not linked into this program (the .gau under wine) its state cannot be seen: "".
std::string state_changed_after_the_cut(bool exchange_cut) {
#ifdef ES_MODULE_LINKED_IN
    struct Field {
        const char* name;
        size_t offset;
        size_t size; // of one element
        size_t count;
    };
#define ES_FIELD(f)                                                                                \
    Field {                                                                                        \
#f, offsetof(StartState, f), sizeof(StartState::f), 1                                      \
    }
#define ES_ARRAY(f)                                                                                \
    Field {                                                                                        \
#f, offsetof(StartState, f), sizeof(StartState::f[0]), std::size(StartState{}.f)           \
    }
    static const Field fields[] = {ES_ARRAY(phase),
                                   ES_FIELD(current_engine),
                                   ES_FIELD(auto_armed),
                                   ES_FIELD(auto_start_latched),
                                   ES_FIELD(engine_loop_index),
                                   ES_ARRAY(spin),
                                   ES_ARRAY(spin_per_k),
                                   ES_ARRAY(spin_out),
                                   ES_FIELD(firing_word),
                                   ES_FIELD(k_factor),
                                   ES_FIELD(scaler_word),
                                   ES_FIELD(scaler_quarter),
                                   ES_FIELD(spin_ratio),
                                   ES_FIELD(connect_check_word),
                                   ES_FIELD(running_sum),
                                   ES_FIELD(switch_count),
                                   ES_FIELD(sim_time),
                                   ES_FIELD(prev_sim_time),
                                   ES_FIELD(time_delta),
                                   ES_FIELD(step_dt),
                                   ES_FIELD(step_due),
                                   ES_FIELD(hold_timer),
                                   ES_FIELD(phase2_countdown),
                                   ES_FIELD(phase3_countdown),
                                   ES_FIELD(energized),
                                   ES_FIELD(energr_id),
                                   ES_FIELD(request_block),
                                   ES_FIELD(wanted_sim_code),
                                   ES_FIELD(fsuipc_result),
                                   ES_FIELD(connected),
                                   ES_FIELD(connect_failures),
                                   ES_FIELD(gave_up),
                                   ES_FIELD(one_value),
                                   ES_FIELD(hook_handle),
                                   ES_FIELD(key_state),
                                   ES_FIELD(selected_engine),
                                   ES_FIELD(ctrl_down),
                                   ES_FIELD(wired),
                                   ES_FIELD(closing),
                                   ES_FIELD(updating),
                                   ES_FIELD(life)};
#undef ES_FIELD
#undef ES_ARRAY
    static_assert(offsetof(StartState, life) + sizeof(StartState::life) <= sizeof(StartState));
    const auto* now = reinterpret_cast<const unsigned char*>(&g_start);
    const auto* cut = reinterpret_cast<const unsigned char*>(&g_cut.state_after);
    const auto* entry = reinterpret_cast<const unsigned char*>(&g_state_at_entry);
    std::string changed;
    for (const Field& f : fields) {
        if (exchange_cut && f.offset == offsetof(StartState, fsuipc_result)) {
            continue;
        }
        for (size_t i = 0; i < f.count; ++i) {
            const size_t at = f.offset + i * f.size;
            if (std::memcmp(now + at, cut + at, f.size) != 0 &&
                std::memcmp(now + at, entry + at, f.size) != 0) {
                changed += (changed.empty() ? "" : ", ") + std::string(f.name) +
                           (f.count > 1 ? "[" + std::to_string(i) + "]" : "");
            }
        }
    }
    return changed.empty() ? "" : "StartState changed after the cut: " + changed;
#else
    (void)exchange_cut;
    return "";
#endif
}

// ---- Counting the calls out of an undisturbed run ------------------------------------------

struct Counter {
    std::vector<CallOut> outs;
    int per_kind[16] = {};
    int logged = 0; // host log entries counted
    std::string where;
    bool swept = false;

    void host_calls() {
        for (; logged < g_host.log_count; ++logged) {
            const HostCallKind kind = g_host.log[logged].kind;
            const int ordinal = ++per_kind[static_cast<int>(kind)];
            outs.push_back(CallOut{false, kind, ordinal, where, swept});
        }
    }
    void cleared() { logged = 0; }
};
Counter* g_counter;

void count_exchange(void*) {
    g_counter->host_calls(); // those made before it
    g_counter->outs.push_back(CallOut{true, HostCallKind{}, static_cast<int>(g_peer.exchanges),
                                      g_counter->where, g_counter->swept});
}

// ---- One run -----------------------------------------------------------------------------------

// Key events of the start that an undisturbed one raises once each.
struct Milestones {
    int phase1_end;
    int phase3_entry;
    bool operator==(const Milestones& o) const {
        return phase1_end == o.phase1_end && phase3_entry == o.phase3_entry;
    }
};

// A periodic call that took its interval (it went on to refresh the arm-check value, its first
// call out once the interval is taken), as the world saw it.
struct Step {
    double elapsed;      // simulator time since the last call before it that took its interval
    ExchangeKind writes; // its speed writes (ExchangeKind::other: none)
    double advance;      // the speed it left less the speed the engine had before it
    bool next_life;      // made after the cut's module_init
};

struct StartResult {
    std::string failure; // the first check that failed, or ""
    Milestones milestones;
    bool running;      // the engine runs at the end
    double energr;     // EnergR at the end
    int energr_sets;   // how often it was set
    bool unwired;      // nothing registered or hooked after the cut (module_deinit alone)
    bool cut_happened; // the chosen call out came
    std::vector<Step> steps;
};

// The kind of speed writes among the exchanges in the add-on's log, or ExchangeKind::other.
ExchangeKind speed_writes() {
    for (int i = 0; i < g_peer.log_count;) {
        int j = i;
        while (j < g_peer.log_count && g_peer.log[j].exchange == g_peer.log[i].exchange) {
            ++j;
        }
        const ExchangeKind kind = classify_exchange(&g_peer.log[i], j - i).kind;
        switch (kind) {
        case ExchangeKind::spin_up_writes:
        case ExchangeKind::hold_writes:
        case ExchangeKind::ramp_writes:
        case ExchangeKind::handover_writes:
        case ExchangeKind::cranking_writes:
        case ExchangeKind::firing_writes:
            return kind;
        default:
            break;
        }
        i = j;
    }
    return ExchangeKind::other;
}

// Runs one scenario. With `cut`, the module is shut down (and with `then_init` initialised again)
// inside that call out; without, `counter` counts every call out.
StartResult run(const Scenario& scenario, const CallOut* cut, bool then_init, Counter* counter) {
    StartResult result{};
    if (!rig_load()) {
        result.failure = g_rig.error;
        return result;
    }
    keyboard_watch(&g_rig.module);
    g_keyboard = Keyboard{};
    watch_reset();
    engine_world_reset(calls_to_run);
    host_set(tok_count, 1.0);
    watch_peer_start();
    g_cut = Cut{};
    g_cut.then_init = then_init;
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
    double speed = 0.0;     // the engine's speed as the module last left it
    bool cut_short = false; // the routine just made was cut short, the module initialised again
    // One call into the module; answers whether the run goes on.
    const auto call = [&](const std::string& where, bool swept, const auto& body) {
        if (counter != nullptr) {
            counter->where = where;
            counter->swept = swept;
        }
        const bool before = g_cut.fired;
        const int logged = g_host.log_count;
        note_state_at_entry();
        body();
        if (counter != nullptr) {
            counter->host_calls();
        }
        // An arming that ran to its end has set the engine's speed to 0.0.
        for (int e = logged; e < g_host.log_count; ++e) {
            const bool the_cuts_own = g_cut.fired && !before && e == g_cut.log_at - 1;
            if (g_host.log[e].kind == HostCallKind::raise_key_event &&
                g_host.log[e].a == ev_arming && !the_cuts_own) {
                speed = 0.0;
            }
        }
        cut_short = !before && g_cut.fired;
        if (cut_short) {
            if (g_host.calls_total != g_cut.host_calls_after) {
                result.failure = "a host call after module_deinit, in " + where;
            } else if (g_peer.exchanges != g_cut.exchanges_after) {
                result.failure = "an exchange after module_deinit, in " + where;
            } else {
                const std::string changed =
                    state_changed_after_the_cut(cut != nullptr && cut->exchange);
                if (!changed.empty()) {
                    result.failure = changed + ", in " + where;
                }
            }
            if (!then_init) {
                const int hooks = keyboard_hook_count(); // -1: not countable here
                result.unwired = g_host.periodic == nullptr && g_host.key_handler == nullptr &&
                                 g_host.periodic_registrations == 0 &&
                                 g_host.key_handler_registrations == 0 && hooks <= 0 &&
                                 !keyboard_hook_ready();
                return false;
            }
        }
        return result.failure.empty();
    };
    const auto act = [](const Action& a) {
        if (a.event != 0) {
            host_key_event(a.event);
        } else {
            keyboard_hand(a.vk, a.down);
        }
    };
    double interval_taken = NAN; // when the last call that took its interval was made
    bool going = call("module_init", scenario.sweep_all, [] { rig_init(); });
    for (int i = 0; going && i < scenario.calls; ++i) {
        engine_world_tick(i);
        for (const Action& a : scenario.actions) {
            if (going && a.call == i) {
                going = call(a.what, true, [&] { act(a); });
                // The pilot gives what the shut-down cut short once more, to the new life.
                if (going && cut_short) {
                    going = call(std::string(a.what) + ", again", false, [&] { act(a); });
                }
            }
        }
        const bool next_life = g_cut.fired;
        const int logged = g_host.log_count;
        going = going && call("periodic call " + std::to_string(i), scenario.sweep_all,
                              [&] { host_tick(call_time(i)); });
        for (int e = logged; e < g_host.log_count; ++e) {
            if (g_host.log[e].kind == HostCallKind::refresh_var &&
                g_host.log[e].a == tok_arm_check) {
                const double after = peer_get_double(off_speed[engine]);
                result.steps.push_back(
                    Step{call_time(i) - interval_taken, speed_writes(), after - speed, next_life});
                speed = after;
                interval_taken = call_time(i);
                break;
            }
        }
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

// ---- The intervals of the steps, measured against the undisturbed run -------------------------

// How far the speed goes per second of a step's interval in each stage that moves it (spin-up,
// ramp, phase 2), and the hold stage's length in seconds, as the undisturbed run shows them.
struct Pace {
    double per_second[static_cast<int>(ExchangeKind::other) + 1] = {};
    double hold = 0.0;
};

// The steps of the last hold stage: the hold steps after the last spin-up step, and whether a
// ramp step ended it.
struct HoldStage {
    std::vector<double> elapsed;
    bool ended;
};

HoldStage last_hold_stage(const std::vector<Step>& steps) {
    HoldStage stage{{}, false};
    for (const Step& s : steps) {
        if (s.writes == ExchangeKind::spin_up_writes) {
            stage = HoldStage{{}, false};
        } else if (s.writes == ExchangeKind::hold_writes) {
            stage.elapsed.push_back(s.elapsed);
        } else if (s.writes == ExchangeKind::ramp_writes && !stage.elapsed.empty()) {
            stage.ended = true;
        }
    }
    return stage;
}

Pace pace_of(const StartResult& plain) {
    Pace pace;
    for (const Step& s : plain.steps) {
        double& rate = pace.per_second[static_cast<int>(s.writes)];
        if (rate == 0.0 && std::isfinite(s.elapsed) && s.elapsed > 0.0) {
            rate = s.advance / s.elapsed;
        }
    }
    for (double e : last_hold_stage(plain.steps).elapsed) {
        pace.hold += e;
    }
    return pace;
}

// "" when every step of the new life that can show it advanced by its own interval only: its
// first step that writes speeds moves the speed by the undisturbed pace times the time since the
// last step that took its interval, and the hold stage ends at the step at which the intervals
// of its steps reach the undisturbed hold stage's length (the steps' intervals are whole
// seconds, as is that length).
std::string interval_check(const StartResult& r, const Pace& pace) {
    for (const Step& s : r.steps) {
        if (!s.next_life || s.writes == ExchangeKind::other) {
            continue;
        }
        const double rate = pace.per_second[static_cast<int>(s.writes)];
        if (s.writes == ExchangeKind::hold_writes || rate == 0.0) {
            break; // the hold stage below; a hand-over writes the speeds it found
        }
        const double want = rate * s.elapsed;
        if (std::fabs(s.advance - want) > 1e-9 * std::fabs(want)) {
            return "the new life's first step moved the speed by " + std::to_string(s.advance) +
                   ", its interval of " + std::to_string(s.elapsed) + " s by " +
                   std::to_string(want);
        }
        break;
    }
    const HoldStage stage = last_hold_stage(r.steps);
    if (stage.ended && !stage.elapsed.empty()) {
        double before_last = 0.0;
        for (size_t i = 0; i + 1 < stage.elapsed.size(); ++i) {
            before_last += stage.elapsed[i];
        }
        const double held = before_last + stage.elapsed.back();
        if (!(before_last < pace.hold && held >= pace.hold)) {
            return "the hold stage ended after " + std::to_string(stage.elapsed.size()) +
                   " steps, whose intervals add up to " + std::to_string(held) +
                   " s; the undisturbed one holds " + std::to_string(pace.hold) + " s";
        }
    }
    return "";
}

// ---- The sweep ------------------------------------------------------------------------------

// Each failing call out is told, up to this many per scenario; then only their number.
constexpr int shown = 20;

// A scenario's undisturbed run and the calls out it sweeps, counted once for every test.
struct Plain {
    StartResult result;
    std::vector<CallOut> outs; // the swept ones
    Pace pace;
};

const Plain& plain_of(size_t scenario) {
    static std::vector<Plain> plains;
    if (plains.empty()) {
        for (const Scenario& s : scenarios) {
            Counter counter;
            Plain p;
            p.result = run(s, nullptr, false, &counter);
            for (const CallOut& c : counter.outs) {
                if (c.swept) {
                    p.outs.push_back(c);
                }
            }
            p.pace = pace_of(p.result);
            plains.push_back(p);
        }
    }
    return plains[scenario];
}

// The runs with module_deinit then module_init inside each swept call out, made once.
const std::vector<StartResult>& reinitialised(size_t scenario) {
    static std::vector<std::vector<StartResult>> runs(std::size(scenarios));
    if (runs[scenario].empty()) {
        for (const CallOut& c : plain_of(scenario).outs) {
            runs[scenario].push_back(run(scenarios[scenario], &c, true, nullptr));
        }
    }
    return runs[scenario];
}

// Each scenario's undisturbed run, from which the sweep counts: it ends with the engine running
// and EnergR back at 0.0, each of its milestones once, its hold stage ended by a ramp step.
TEST(ShutdownSweep, TheUndisturbedStartFinishes) {
    for (size_t n = 0; n < std::size(scenarios); ++n) {
        SCOPED_TRACE(scenarios[n].name);
        const Plain& plain = plain_of(n);
        ASSERT_EQ(plain.result.failure, "");
        EXPECT_TRUE(plain.result.running);
        EXPECT_EQ(plain.result.energr, 0.0);
        EXPECT_EQ(plain.result.energr_sets, 2);
        EXPECT_EQ(plain.result.milestones.phase1_end, 1);
        EXPECT_EQ(plain.result.milestones.phase3_entry, 1);
        EXPECT_TRUE(last_hold_stage(plain.result.steps).ended);
        EXPECT_GT(plain.pace.hold, 0.0);
        EXPECT_GT(plain.outs.size(), scenarios[n].sweep_all ? 100u : 5u);
    }
}

// For every scenario, `why` asked of each swept call out k (its index in the undisturbed run's
// count), and each answer other than "" reported as that call out's failure.
template <class Why> void each_call_out(Why why) {
    for (size_t n = 0; n < std::size(scenarios); ++n) {
        SCOPED_TRACE(scenarios[n].name);
        const Plain& plain = plain_of(n);
        ASSERT_EQ(plain.result.failure, "");
        int failures = 0;
        for (size_t k = 0; k < plain.outs.size(); ++k) {
            const std::string failure = why(n, k);
            if (!failure.empty() && ++failures <= shown) {
                ADD_FAILURE() << describe(plain.outs[k]) << ": " << failure;
            }
        }
        EXPECT_EQ(failures, 0) << "call outs failed, of " << plain.outs.size();
    }
}

// module_deinit inside call out k: no host call and no exchange after it in that routine, and
// nothing left registered or hooked.
TEST(ShutdownSweep, DeinitInsideEachCallOutEndsTheRoutineAndUnwires) {
    each_call_out([](size_t n, size_t k) -> std::string {
        const StartResult r = run(scenarios[n], &plain_of(n).outs[k], false, nullptr);
        return !r.failure.empty() ? r.failure
               : !r.cut_happened  ? "the call out never came"
               : !r.unwired       ? "left registered or hooked"
                                  : "";
    });
}

// module_deinit then module_init inside call out k: no host call and no exchange after them in
// that routine, and the module finishes the start as the undisturbed one did.
TEST(ShutdownSweep, DeinitAndInitInsideEachCallOutFinishTheStart) {
    each_call_out([](size_t n, size_t k) -> std::string {
        const StartResult& r = reinitialised(n)[k];
        const Milestones& want = plain_of(n).result.milestones;
        if (!r.failure.empty()) {
            return r.failure;
        }
        if (!r.cut_happened) {
            return "the call out never came";
        }
        if (!r.running) {
            return "the engine does not run";
        }
        if (r.energr != 0.0 || r.energr_sets < 2) {
            return "EnergR not set and cleared";
        }
        if (!(r.milestones == want)) {
            return "phase-1 end events " + std::to_string(r.milestones.phase1_end) +
                   ", phase-3 entry events " + std::to_string(r.milestones.phase3_entry);
        }
        return "";
    });
}

// module_deinit then module_init inside call out k: the new life's steps advance by their own
// intervals only, measured against the undisturbed run's pace, so that no interval of a step cut
// short comes back into them.
TEST(ShutdownSweep, TheNextLifeAdvancesByItsOwnIntervalsOnly) {
    for (size_t n = 0; n < std::size(scenarios); ++n) {
        SCOPED_TRACE(scenarios[n].name);
        EXPECT_EQ(interval_check(plain_of(n).result, plain_of(n).pace), "") << "undisturbed";
    }
    each_call_out(
        [](size_t n, size_t k) { return interval_check(reinitialised(n)[k], plain_of(n).pace); });
}

} // namespace
