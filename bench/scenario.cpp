// The run: drives the module through the stand-in host, FSUIPC and keyboard, moves the engine
// models on, and has the narrator (bench/narration.h) look after every call into the module.
#include "bench/scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bench/narration.h"
#include "bench/text.h"
#include "standin/fixture.h"
#include "standin/keyboard.h"
#include "standin/numbers.h"

namespace {

constexpr uint8_t vk_control = 0x11;
constexpr uint8_t vk_e = 0x45;
constexpr uint16_t scaler_value = 1600; // 0x08C8: spin_ratio 400 with k 1.0
constexpr double k_value = 1.0;         // 0x2440
constexpr double quiet_end = 5.0;       // seconds of a module doing nothing that end a run

const char* fsuipc_words(FsuipcMode m) {
    switch (m) {
    case FsuipcMode::present:
        return "present";
    case FsuipcMode::absent:
        return "absent: no window of class UIPCMAIN";
    case FsuipcMode::refusing:
        return "present but refusing every message";
    case FsuipcMode::too_old:
        return "present but of a version too old";
    }
    return "";
}

// Why a start command led to no engine being worked on, as far as the bench can tell from the
// world it made; empty when it cannot.
std::string why_nothing_started(const Narrator& b) {
    if (aircraft_all_running(b.aircraft)) {
        return "nothing to start: every engine was running at the start command";
    }
    const char* addon = b.o.fsuipc == FsuipcMode::absent     ? "FSUIPC was not found (no window "
                                                               "of class UIPCMAIN)"
                        : b.o.fsuipc == FsuipcMode::refusing ? "FSUIPC refused every message"
                        : b.o.fsuipc == FsuipcMode::too_old  ? "FSUIPC is of a version too old"
                                                             : nullptr;
    if (addon == nullptr) {
        return "";
    }
    return format("nothing started: %s, and the module gave up on it after six failed attempts "
                  "to open the link; it starts nothing until it is loaded again (the aircraft "
                  "reloaded or the simulator restarted)",
                  addon);
}

// Ctrl+E down and up. Typed, it goes through Windows' input (the stand-in's keyboard in the
// native build); otherwise each keystroke is handed to the module's hook procedure. Answers
// whether the module raised a key event.
bool ctrl_e(Narrator& b, double t) {
    const long long before = g_host.key_events_raised;
    const bool typed = b.o.keys == KeyInput::typed;
    const KeyboardProbe& delivered = keyboard_delivered();
    const int e_before = delivered.delivered_downs[vk_e] + delivered.delivered_ups[vk_e];
    int e_passed = 0;
    const struct {
        uint8_t vk;
        bool down;
    } keys[] = {{vk_control, true}, {vk_e, true}, {vk_e, false}, {vk_control, false}};
    for (const auto& k : keys) {
        if (typed) {
            keyboard_type(k.vk, k.down);
        } else if (keyboard_hand(k.vk, k.down) && k.vk == vk_e) {
            ++e_passed;
        }
    }
    if (typed) {
        keyboard_pump();
        e_passed = delivered.delivered_downs[vk_e] + delivered.delivered_ups[vk_e] - e_before;
    }
    const char* how = !typed               ? "handed to the module's keyboard hook procedure"
                      : keyboard_is_real() ? "typed: SendInput to the bench's window"
                                           : "typed on the stand-in's keyboard";
    b.act(t, format("Ctrl+E %s; the E keystrokes %s", how,
                    e_passed == 0 ? "were swallowed by the module" : "were passed on"));
    return g_host.key_events_raised > before;
}

// The module loaded and initialised in the scenario's world, the engines, the add-on and the
// keyboard ready. Answers false with `r.error` set when the run cannot go on; `*keyboard` says
// whether the keyboard was taken, to be let go of afterwards.
bool set_up(Narrator& b, bool* keyboard) {
    const ScenarioOptions& o = b.o;
    ScenarioResult& r = b.r;
    if (!rig_load(o.module_path.empty() ? nullptr : o.module_path.c_str())) {
        r.error = g_rig.error;
        if (o.module_path.empty()) {
            r.error += " (the bench runs the engine_start.gau beside it; --gau FILE runs another)";
        }
        return false;
    }
    keyboard_watch(&g_rig.module);
    host_set(tok_count, o.engines);
    host_set(tok_arm_check, o.arm_check);
    aircraft_publish_running(b.aircraft);
    g_host.delivery = Delivery::deferred; // raised events reach the handler next frame

    if (o.fsuipc != FsuipcMode::absent) {
        peer_start();
        peer_put_double(off_k_factor, k_value);
        peer_put16(off_scaler, scaler_value);
        if (o.fsuipc == FsuipcMode::refusing) {
            g_peer.knobs.refuse = true;
        } else if (o.fsuipc == FsuipcMode::too_old) {
            g_peer.version = addon_version - 1;
        }
        aircraft_attach(&b.aircraft);
    }
    {
        std::string running;
        for (int n = 1; n <= o.engines; ++n) {
            if (b.aircraft.engine[n].running) {
                running += format("%s%d", running.empty() ? "" : ", ", n);
            }
        }
        b.say(0, 0,
              format("%d-engine aircraft%s%s; FSUIPC %s; %g callbacks per simulator second",
                     o.engines, running.empty() ? "" : ", running already: ", running.c_str(),
                     fsuipc_words(o.fsuipc), o.rate));
    }

    if (o.command == StartCommand::ctrl_e && o.keys == KeyInput::typed) {
        *keyboard = true;
        if (!keyboard_open()) {
            r.error = "the bench's window did not get the keyboard focus";
            return false;
        }
    }
    rig_init();
    if (o.command == StartCommand::ctrl_e && o.keys == KeyInput::hook && !keyboard_hook_ready()) {
        r.error = "Ctrl+E not given: the module installed no keyboard hook procedure that the "
                  "bench could hand it to (--keys typed types it for real)";
        return false;
    }
    b.observe(0);
    r.ok = true;
    return true;
}

// From the first periodic call to the end of the run, and what the run saw.
void run(Narrator& b, bool keyboard, const std::function<void(const Sample&)>& on_sample) {
    const ScenarioOptions& o = b.o;
    ScenarioResult& r = b.r;
    const double dt = 1.0 / o.rate;
    const double command_at = command_time(o);
    bool commanded = false;
    bool second_key_sent = false;
    double t = 0;
    double tail_end = 0; // the run goes on after the sequence until this much later
    for (int n = 1; n <= o.engines; ++n) {
        tail_end = std::max(tail_end, o.engine[n].stops_at);
    }
    for (long k = 1;; ++k) {
        t = static_cast<double>(k) / o.rate;
        b.advance_engines(t, dt);

        if (!commanded && t >= command_at) {
            commanded = true;
            r.command_at = t;
            if (o.command == StartCommand::ctrl_e) {
                // Another program's window may hold the focus for a moment: take it back and
                // type again, as a pilot would, while the module has seen nothing.
                bool armed = ctrl_e(b, t);
                for (int again = 0; again < 2 && !armed && keyboard; ++again) {
                    keyboard_close();
                    armed = keyboard_open() && ctrl_e(b, t);
                }
                if (!armed) {
                    r.ok = false;
                    r.error = "Ctrl+E was given but the module raised no key event";
                }
            } else {
                b.act(t, "the simulator sends key event 0x102B0 (automatic start)");
                host_key_event(ev_auto_start);
            }
            if (o.second_start_key_at >= 0) {
                b.say(t, 0, "the simulator sends key event 0x10063 (first start key)");
                host_key_event(ev_start_key);
            }
            b.observe(t);
            if (!r.ok) {
                break;
            }
            if (b.stages.last_activity < t) {
                r.nothing_started = why_nothing_started(b);
                b.say(t, 0,
                      "the module raised no arming event; " +
                          (r.nothing_started.empty() ? "nothing is started" : r.nothing_started));
            }
        }
        if (commanded && !second_key_sent && o.second_start_key_at >= 0 &&
            t >= o.second_start_key_at) {
            second_key_sent = true;
            b.act(t, "the simulator sends key event 0x10063 (second start key)");
            host_key_event(ev_start_key);
            b.observe(t);
        }

        host_tick(t);
        host_deliver_deferred();
        b.observe(t);
        b.sample(t);
        if (on_sample) {
            on_sample(r.samples.back());
        }

        if (r.over_at >= 0 && t >= std::max(r.over_at, tail_end) + o.tail) {
            break;
        }
        if (commanded && t >= r.command_at + quiet_end && t - b.stages.last_activity >= quiet_end &&
            (o.second_start_key_at < 0 || second_key_sent) && t >= tail_end) {
            b.say(t, 0, format("the module has done nothing for %.0f s: the run ends", quiet_end));
            break;
        }
        if (t >= o.time_limit) {
            r.time_limit_hit = true;
            b.say(t, 0, "time limit reached");
            break;
        }
    }
    b.close_runs(-1);
    if (commanded && r.work_order.empty() && r.nothing_started.empty()) {
        // Armed, but the module never went on to work on an engine.
        r.nothing_started = why_nothing_started(b);
        if (!r.nothing_started.empty()) {
            b.say(t, 0, r.nothing_started);
        }
    }
    r.end_time = t;
    for (int n = 1; n <= o.engines; ++n) {
        r.engine[n].running = b.aircraft.engine[n].running;
    }
    r.exchanges = g_peer.exchanges;
    r.record_bytes = g_peer.record_bytes;
    r.key_events = g_host.key_events_raised;
    r.peer_violations = static_cast<int>(g_peer.violations);
    r.peer_violation = g_peer.violation;
}

} // namespace

double command_time(const ScenarioOptions& o) {
    // As the run counts its calls: the k-th call comes at k / rate.
    long k = 1;
    while (static_cast<double>(k) / o.rate < o.start_at) {
        ++k;
    }
    return static_cast<double>(k) / o.rate;
}

ScenarioResult run_scenario(const ScenarioOptions& o,
                            const std::function<void(const TimelineEntry&)>& on_entry,
                            const std::function<void(const Sample&)>& on_sample) {
    ScenarioResult r;
    Aircraft aircraft = aircraft_make(o);
    Narrator b(o, r, on_entry, aircraft, command_time(o));
    bool keyboard = false;
    if (set_up(b, &keyboard)) {
        run(b, keyboard, on_sample);
    }
    if (keyboard) {
        keyboard_close();
    }
    aircraft_detach();
    rig_unload();
    return r;
}
