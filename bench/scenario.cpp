// The scenario: drives the module through the stand-in host, FSUIPC and keyboard, moves the
// engine models on, and reads the module's phases off what it does at its interfaces.
#include "bench/scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "standin/fixture.h"
#include "bench/hook_keys.h"
#include "fsuipc/link.h"
#include "module/catalogue.h"

namespace {

constexpr uint8_t vk_control = 0x11;
constexpr uint8_t vk_e = 0x45;
constexpr uint16_t scaler_value = 1600;   // 0x08C8: spin_ratio 400 with k 1.0
constexpr double k_value = 1.0;           // 0x2440
constexpr double quiet_end = 5.0;         // seconds of a module doing nothing that end a run
constexpr int phase3_running_steps = 360; // a phase 3 ends after this many steps running

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// ---- Key events and their roles ------------------------------------------------------------

struct EventRole {
    const char* name;
    const char* role;
    int engine;
};

// The engine whose entry of a per-engine table (events or offsets) holds the value, or 0.
template <typename Table> int engine_of(const Table& table, uint32_t value) {
    for (int n = 1; n <= 4; ++n) {
        if (table.at[n] == value) {
            return n;
        }
    }
    return 0;
}

EventRole event_role(uint32_t event) {
    if (event == key::arm_check_low) {
        return {"arm-check event", "arming, as variable 0x16C is below 1.0", 0};
    }
    if (event == key::arming) {
        return {"arming event", "arming: every engine not running is queued", 0};
    }
    if (event == key::replay_tail) {
        return {"replay", "tail of a key-sequence replay", 0};
    }
    if (event == key::open_sequence || event == key::confirm) {
        return {"replay", "key-sequence replay", 0};
    }
    if (event >= key::select_engine_1 && event < key::select_engine_1 + 4) {
        return {"replay", "key-sequence replay: engine select",
                static_cast<int>(event - key::select_engine_1) + 1};
    }
    if (int n = engine_of(hold_step_event, event)) {
        return {"hold_step_event", "a hold-stage step", n};
    }
    if (int n = engine_of(phase1_end_event, event)) {
        return {"phase1_end_event", "phase 1 ends", n};
    }
    if (int n = engine_of(phase23_step_event, event)) {
        return {"phase23_step_event", "a phase-2 or phase-3 step", n};
    }
    if (int n = engine_of(firing_check_event, event)) {
        return {"firing_check_event", "a firing step, firing check below 1.0", n};
    }
    if (int n = engine_of(phase3_entry_event, event)) {
        return {"phase3_entry_event", "phase 3 entered with the start latched", n};
    }
    return {"unknown", "not a key event the module should raise", 0};
}

// ---- What one exchange was, by its records ----------------------------------------------------

enum class ExchangeKind {
    open,
    connection_check,
    phase1_reads,
    phase2_reads,
    spin_up_writes,
    hold_writes,
    ramp_writes,
    handover_writes,
    cranking_writes,
    firing_writes,
    other,
};

struct Exchange {
    ExchangeKind kind;
    int engine;
};

// A record as a letter of the exchange's signature, with the engine its family names.
char record_letter(const PeerRecordLog& r, int* engine) {
    struct Family {
        const EngineOffsets* offsets;
        char read, write;
    };
    static const Family families[] = {
        {&firing_offset, 'F', '?'},     {&speed_offset, 'S', 's'},
        {&spin_out_offset, '?', 'o'},   {&spin_per_k_offset, '?', 'k'},
        {&spin_out_b_offset, '?', 'b'}, {&handover_offset, '?', 'h'},
    };
    const bool read = r.type == record_read;
    for (const Family& f : families) {
        if (int n = engine_of(*f.offsets, r.offset)) {
            *engine = n;
            return read ? f.read : f.write;
        }
    }
    if (read && r.offset == k_factor_offset) {
        return 'K';
    }
    if (read && r.offset == scaler_offset) {
        return 'C';
    }
    if (read && r.offset == connect_check_offset) {
        return 'A';
    }
    if (read && r.offset == peer_version_offset) {
        return 'V';
    }
    return '?';
}

Exchange classify(const PeerRecordLog* records, int count) {
    std::string sig;
    int engine = 0;
    bool one_engine = true;
    for (int i = 0; i < count; ++i) {
        int n = 0;
        sig += record_letter(records[i], &n);
        if (n != 0) {
            one_engine = one_engine && (engine == 0 || engine == n);
            engine = n;
        }
    }
    struct Pattern {
        const char* sig;
        ExchangeKind kind;
    };
    static const Pattern patterns[] = {
        {"A", ExchangeKind::connection_check},    {"FKC", ExchangeKind::phase1_reads},
        {"FS", ExchangeKind::phase2_reads},       {"oks", ExchangeKind::spin_up_writes},
        {"okbs", ExchangeKind::hold_writes},      {"obks", ExchangeKind::ramp_writes},
        {"obksh", ExchangeKind::handover_writes}, {"sobk", ExchangeKind::cranking_writes},
        {"sok", ExchangeKind::firing_writes},
    };
    if (!sig.empty() && sig[0] == 'V') {
        return {ExchangeKind::open, 0};
    }
    if (one_engine) {
        for (const Pattern& p : patterns) {
            if (sig == p.sig) {
                return {p.kind, engine};
            }
        }
    }
    return {ExchangeKind::other, engine};
}

// ---- The run ------------------------------------------------------------------------------

struct EventRun {
    uint32_t event;
    int count;
    double first, last;
};

struct Bench {
    const ScenarioOptions& o;
    ScenarioResult& r;
    const std::function<void(const TimelineEntry&)>& sink;
    EngineModel engine[5];
    Stage stage[5];
    bool held[5];         // the module stopped stepping the engine before its phase 3 ended
    int running_steps[5]; // phase-3 steps seen with the engine running
    bool armed_seen;      // an arming key event was raised
    bool idle_noted;      // "nothing to do" said since the latest activity
    double last_activity;
    double energr;
    int energr_sets;
    uint32_t exchanges_seen;
    bool opened_noted;
    bool stepped; // a sequencer step since the latest sample
    std::vector<EventRun> runs;

    Bench(const ScenarioOptions& options, ScenarioResult& result,
          const std::function<void(const TimelineEntry&)>& on_entry)
        : o(options), r(result), sink(on_entry), engine{}, stage{}, held{}, running_steps{},
          armed_seen(false), idle_noted(false), last_activity(-1), energr(0), energr_sets(0),
          exchanges_seen(0), opened_noted(false), stepped(false) {}

    // What the simulator does: the repeats of key events so far are said first.
    void act(double t, const std::string& text) {
        close_runs(-1);
        say(t, 0, text);
    }

    void say(double t, int n, const std::string& text) {
        r.timeline.push_back(TimelineEntry{t, n, text});
        if (sink) {
            sink(r.timeline.back());
        }
    }

    // ---- key events, repeats folded into one line -------------------------------------------

    void close_run(size_t i) {
        const EventRun& run = runs[i];
        if (run.count > 1) {
            const EventRole role = event_role(run.event);
            say(run.last, role.engine,
                format("  ... 0x%05X %s raised %d times in all, the last at %.2f s", run.event,
                       role.name, run.count, run.last));
        }
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
    }

    void close_runs(int engine_only) {
        for (size_t i = runs.size(); i-- > 0;) {
            if (engine_only < 0 || event_role(runs[i].event).engine == engine_only) {
                close_run(i);
            }
        }
    }

    void raised(double t, uint32_t event) {
        const EventRole role = event_role(event);
        if (role.engine == 0) {
            say(t, 0, format("key event 0x%05X %s: %s", event, role.name, role.role));
            return;
        }
        for (EventRun& run : runs) {
            if (run.event == event) {
                ++run.count;
                run.last = t;
                return;
            }
        }
        runs.push_back(EventRun{event, 1, t, t});
        say(t, role.engine, format("key event 0x%05X %s: %s", event, role.name, role.role));
    }

    // ---- phases as the module shows them ----------------------------------------------------

    void set_stage(double t, int n, Stage s, const std::string& detail = {}) {
        if (stage[n] == s && !held[n]) {
            return;
        }
        close_runs(n);
        const Stage was = stage[n];
        stage[n] = s;
        held[n] = false;
        EngineSummary& e = r.engine[n];
        e.last_stage = s;
        std::string text;
        switch (s) {
        case Stage::spin_up:
        case Stage::hold:
        case Stage::ramp:
            if (stage_phase(was) != 1) {
                r.work_order.push_back(n);
                if (e.phase1_at < 0) {
                    e.phase1_at = t;
                }
                text = "phase 1 begins; ";
            } else {
                text = "phase 1: ";
            }
            text += s == Stage::spin_up ? "spin-up stage"
                    : s == Stage::hold  ? "hold stage"
                                        : "ramp stage";
            break;
        case Stage::cranking:
            text = "phase 2: cranked until it fires";
            break;
        case Stage::firing:
            text = "phase 2: fires; the module writes its speed only above the engine's own";
            break;
        case Stage::running_in:
            text = "phase 3: running in";
            if (e.phase3_at < 0) {
                e.phase3_at = t;
            }
            break;
        case Stage::idle:
            text = "done";
            break;
        }
        say(t, n, text + detail);
    }

    void worked_on(double t, int n) {
        r.engine[n].last_step_at = t;
        last_activity = t;
        idle_noted = false;
    }

    void exchange(double t, const Exchange& x, bool* phase2_read, bool* phase2_wrote) {
        const int n = x.engine;
        switch (x.kind) {
        case ExchangeKind::open:
            if (!opened_noted) {
                opened_noted = true;
                say(t, 0,
                    "FSUIPC: the module opens the link (reads 0x3304 and 0x3308, writes its "
                    "version to 0x330A)");
            }
            return;
        case ExchangeKind::connection_check:
            return;
        case ExchangeKind::phase1_reads:
            worked_on(t, n);
            if (stage_phase(stage[n]) != 1) {
                // The stage comes with the writes of the same step.
                stage[n] = Stage::idle;
            }
            return;
        case ExchangeKind::phase2_reads:
            worked_on(t, n);
            phase2_read[n] = true;
            return;
        case ExchangeKind::spin_up_writes:
            set_stage(t, n, Stage::spin_up);
            return;
        case ExchangeKind::hold_writes:
            set_stage(t, n, Stage::hold, format(" at speed %.1f", engine[n].written));
            return;
        case ExchangeKind::ramp_writes:
            set_stage(t, n, Stage::ramp);
            return;
        case ExchangeKind::handover_writes:
            if (stage_phase(stage[n]) != 1) {
                set_stage(t, n, Stage::spin_up); // phase 1 ended at its first step
            }
            close_runs(n);
            say(t, n,
                format("phase 1 ends at speed %.1f: 1 written to 0x%04X", engine[n].written,
                       handover_offset.at[n]));
            return; // phase 2 shows at the next step

        case ExchangeKind::cranking_writes:
            phase2_wrote[n] = true;
            set_stage(t, n, Stage::cranking);
            return;
        case ExchangeKind::firing_writes:
            phase2_wrote[n] = true;
            set_stage(t, n, Stage::firing);
            return;
        case ExchangeKind::other:
            say(t, n, "FSUIPC: an exchange of no kind the module should make");
            return;
        }
    }

    // Everything the module did since the previous look. `step` tells whether a sequencer
    // step ran (the module refreshes the engine count once per step).
    void observe(double t) {
        // The host's log first: whether a step ran (the module refreshes the engine count once
        // per step) and which engines had a phase-2/3 step, so that a phase 3 that ended at
        // the step before is said before anything of this step.
        bool step = false;
        bool phase23[5] = {};
        for (int i = 0; i < g_host.log_count; ++i) {
            const HostCall& c = g_host.log[i];
            if (c.kind == HostCallKind::refresh_var && c.a == token::engine_count) {
                step = true;
            } else if (c.kind == HostCallKind::raise_key_event) {
                if (int n = engine_of(phase23_step_event, c.a)) {
                    phase23[n] = true;
                }
            }
        }
        if (step) {
            for (int n = 1; n <= 4; ++n) {
                // Phase 3 ends after its running steps or once every engine runs; a phase 3
                // that stops short of both was stopped from outside (the second start key).
                if (stage[n] == Stage::running_in && !phase23[n] && !held[n] &&
                    (running_steps[n] >= phase3_running_steps || all_running())) {
                    set_stage(r.engine[n].phase3_end, n, Stage::idle,
                              format(": phase 3 ended at %.2f s", r.engine[n].phase3_end));
                }
            }
        }

        // FSUIPC: the exchanges, in order.
        bool phase2_read[5] = {};
        bool phase2_wrote[5] = {};
        if (g_peer.exchanges > exchanges_seen && o.fsuipc == FsuipcMode::refusing) {
            for (uint32_t i = exchanges_seen; i < g_peer.exchanges; ++i) {
                say(t, 0, format("FSUIPC refuses message %u", i + 1));
            }
        }
        exchanges_seen = g_peer.exchanges;
        for (int i = 0; i < g_peer.log_count;) {
            int j = i;
            while (j < g_peer.log_count && g_peer.log[j].exchange == g_peer.log[i].exchange) {
                ++j;
            }
            exchange(t, classify(&g_peer.log[i], j - i), phase2_read, phase2_wrote);
            i = j;
        }
        peer_clear_log();
        for (int n = 1; n <= 4; ++n) {
            if (phase2_read[n] && !phase2_wrote[n]) {
                set_stage(t, n, Stage::firing); // fires, and its own speed is the higher
            } else if (phase23[n] && !phase2_read[n]) {
                if (stage[n] != Stage::running_in) {
                    running_steps[n] = 0;
                }
                set_stage(t, n, Stage::running_in);
                r.engine[n].phase3_end = t;
                running_steps[n] += engine[n].running;
            }
        }

        // EnergR.
        if (const NamedVar* v = host_named(energr_name)) {
            if (v->sets != energr_sets) {
                energr_sets = v->sets;
                r.energr_sets = v->sets;
                if (v->value != energr) {
                    energr = v->value;
                    say(t, 0, format("EnergR set to %.1f", energr));
                }
            }
        }

        // The key events, in the order raised.
        for (int i = 0; i < g_host.log_count; ++i) {
            const HostCall& c = g_host.log[i];
            if (c.kind != HostCallKind::raise_key_event) {
                continue;
            }
            const EventRole role = event_role(c.a);
            if (c.a == key::arming) {
                // Every engine not running goes back to phase 1: the next step shows it.
                armed_seen = true;
                idle_noted = false;
                last_activity = t;
                for (int n = 1; n <= 4; ++n) {
                    held[n] = false;
                    stage[n] = Stage::idle;
                }
            }
            if (role.engine != 0 && std::strcmp(role.name, "replay") != 0) {
                worked_on(t, role.engine);
            }
            raised(t, c.a);
        }
        host_clear_log();

        if (step) {
            stepped = true;
            after_step(t);
        }
    }

    bool all_running() const {
        for (int n = 1; n <= o.engines; ++n) {
            if (!engine[n].running) {
                return false;
            }
        }
        return true;
    }

    void after_step(double t) {
        if (last_activity == t || !armed_seen || idle_noted) {
            return;
        }
        // A step in which the module worked on no engine.
        idle_noted = true;
        for (int n = 1; n <= 4; ++n) {
            if (stage[n] != Stage::idle && !held[n]) {
                held[n] = true;
                close_runs(n);
                say(t, n,
                    format("the module no longer steps it: held in phase %d (%s)",
                           stage_phase(stage[n]), stage_name(stage[n])));
            }
        }
        if (all_running() && r.over_at < 0) {
            r.over_at = last_activity;
            say(t, 0, "sequence over: every engine runs and the module works on none");
        } else if (!all_running()) {
            say(t, 0, "the module works on no engine, and not every engine runs");
        }
    }

    // ---- the engines ------------------------------------------------------------------------

    void advance_engines(double t, double dt) {
        for (int n = 1; n <= o.engines; ++n) {
            const EngineChange c = engine_advance(&engine[n], t, dt);
            EngineSummary& e = r.engine[n];
            if (c.fired || c.stopped) {
                close_runs(n); // its key events so far come first
            }
            if (c.stopped) {
                say(t, n,
                    format("stops: running variable 0x%02X 0.0, 0x%04X reads 0",
                           token::engine_running.at[n], firing_offset.at[n]));
            }
            if (c.fired) {
                if (e.fired_at < 0) {
                    e.fired_at = t;
                }
                say(t, n,
                    format("fires at written speed %.1f: 0x%04X reads 1", engine[n].written,
                           firing_offset.at[n]));
            }
            if (c.ran) {
                if (e.running_at < 0) {
                    e.running_at = t;
                    r.run_order.push_back(n);
                }
                say(t, n,
                    format("runs at speed %.1f: running variable 0x%02X 1.0", engine[n].speed,
                           token::engine_running.at[n]));
            }
        }
        publish_running();
    }

    void publish_running() {
        for (int n = 1; n <= 4; ++n) {
            host_set(token::engine_running.at[n], n <= o.engines && engine[n].running ? 1.0 : 0.0);
        }
    }

    void sample(double t) {
        Sample s{};
        s.t = t;
        s.step = stepped;
        stepped = false;
        for (int n = 1; n <= 4; ++n) {
            s.speed[n] = n <= o.engines ? engine[n].speed : 0.0;
            s.stage[n] = stage[n];
            s.fired[n] = n <= o.engines && engine[n].fired;
            s.running[n] = n <= o.engines && engine[n].running;
        }
        s.energr = energr;
        r.samples.push_back(s);
    }
};

Bench* g_bench; // the observers' context

void on_peer_exchange(void*) {
    // What the engines show at their offsets, just before FSUIPC serves the block.
    for (int n = 1; n <= g_bench->o.engines; ++n) {
        const EngineModel& e = g_bench->engine[n];
        peer_put16(firing_offset.at[n], static_cast<uint16_t>(engine_firing_word(e)));
        peer_put_double(speed_offset.at[n], e.speed);
    }
}

void on_peer_write(void*, uint32_t offset, uint32_t size, const uint8_t* data) {
    if (size != 8) {
        return;
    }
    if (int n = engine_of(speed_offset, offset); n != 0 && n <= g_bench->o.engines) {
        double v;
        std::memcpy(&v, data, 8);
        engine_write_speed(&g_bench->engine[n], v);
    }
}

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

// Ctrl+E down and up. Typed, it goes through Windows' input (the stand-in's keyboard in the
// native build); otherwise each keystroke is handed to the module's hook procedure. Answers
// whether the module raised a key event.
bool ctrl_e(Bench& b, double t, KeyboardProbe* probe) {
    const long long before = g_host.key_events_raised;
    const bool typed = b.o.keys == KeyInput::typed;
    const int e_before = probe->delivered_downs[vk_e] + probe->delivered_ups[vk_e];
    int e_passed = 0;
    const struct {
        uint8_t vk;
        bool down;
    } keys[] = {{vk_control, true}, {vk_e, true}, {vk_e, false}, {vk_control, false}};
    for (const auto& k : keys) {
        if (typed) {
            bench_key(k.vk, k.down);
        } else if (hook_key(k.vk, k.down) && k.vk == vk_e) {
            ++e_passed;
        }
    }
    if (typed) {
        bench_pump();
        e_passed = probe->delivered_downs[vk_e] + probe->delivered_ups[vk_e] - e_before;
    }
    const char* how = !typed                  ? "handed to the module's keyboard hook procedure"
                      : bench_real_keyboard() ? "typed: SendInput to the bench's window"
                                              : "typed on the stand-in's keyboard";
    b.act(t, format("Ctrl+E %s; the E keystrokes %s", how,
                    e_passed == 0 ? "were swallowed by the module" : "were passed on"));
    return g_host.key_events_raised > before;
}

} // namespace

int stage_phase(Stage s) {
    switch (s) {
    case Stage::idle:
        return 0;
    case Stage::spin_up:
    case Stage::hold:
    case Stage::ramp:
        return 1;
    case Stage::cranking:
    case Stage::firing:
        return 2;
    case Stage::running_in:
        return 3;
    }
    return 0;
}

const char* stage_name(Stage s) {
    switch (s) {
    case Stage::idle:
        return "idle";
    case Stage::spin_up:
        return "spin-up";
    case Stage::hold:
        return "hold";
    case Stage::ramp:
        return "ramp";
    case Stage::cranking:
        return "cranking";
    case Stage::firing:
        return "firing";
    case Stage::running_in:
        return "running in";
    }
    return "";
}

ScenarioResult run_scenario(const ScenarioOptions& o,
                            const std::function<void(const TimelineEntry&)>& on_entry,
                            const std::function<void(const Sample&)>& on_sample) {
    ScenarioResult r;
    Bench b(o, r, on_entry);
    g_bench = &b;

    if (!rig_load(o.module_path.empty() ? nullptr : o.module_path.c_str())) {
        r.error = g_rig.error;
        g_bench = nullptr;
        return r;
    }
    hook_keys_watch(&g_rig.module);
    for (int n = 1; n <= o.engines; ++n) {
        b.engine[n] = engine_make(o.engine[n]);
    }
    host_set(token::engine_count, o.engines);
    host_set(token::arm_check, o.arm_check);
    b.publish_running();
    g_host.delivery = Delivery::deferred; // raised events reach the handler next frame

    if (o.fsuipc != FsuipcMode::absent) {
        peer_start();
        peer_put_double(k_factor_offset, k_value);
        peer_put16(scaler_offset, scaler_value);
        if (o.fsuipc == FsuipcMode::refusing) {
            g_peer.refuse = true;
        } else if (o.fsuipc == FsuipcMode::too_old) {
            g_peer.version = link_min_peer_version - 1;
        }
        g_peer.on_exchange = &on_peer_exchange;
        g_peer.on_write = &on_peer_write;
    }
    {
        std::string running;
        for (int n = 1; n <= o.engines; ++n) {
            if (b.engine[n].running) {
                running += format("%s%d", running.empty() ? "" : ", ", n);
            }
        }
        b.say(0, 0,
              format("%d-engine aircraft%s%s; FSUIPC %s; %g callbacks per simulator second",
                     o.engines, running.empty() ? "" : ", running already: ", running.c_str(),
                     fsuipc_words(o.fsuipc), o.rate));
    }

    KeyboardProbe probe{};
    bool keyboard = false;
    if (o.command == StartCommand::ctrl_e && o.keys == KeyInput::typed) {
        keyboard = bench_keyboard_open(&probe);
        if (!keyboard) {
            r.error = "the bench's window did not get the keyboard focus";
            bench_keyboard_close();
            rig_unload();
            g_bench = nullptr;
            return r;
        }
    }
    rig_init();
    if (o.command == StartCommand::ctrl_e && o.keys == KeyInput::hook && !hook_keys_ready()) {
        r.error = "Ctrl+E not given: the module installed no keyboard hook procedure that the "
                  "bench could hand it to (--keys typed types it for real)";
        g_peer.on_exchange = nullptr;
        g_peer.on_write = nullptr;
        rig_unload();
        g_bench = nullptr;
        return r;
    }
    b.observe(0);
    r.ok = true;

    const double dt = 1.0 / o.rate;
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

        if (!commanded && t >= o.start_at) {
            commanded = true;
            r.command_at = t;
            if (o.command == StartCommand::ctrl_e) {
                // Another program's window may hold the focus for a moment: take it back and
                // type again, as a pilot would, while the module has seen nothing.
                bool armed = ctrl_e(b, t, &probe);
                for (int again = 0; again < 2 && !armed && keyboard; ++again) {
                    bench_keyboard_close();
                    armed = bench_keyboard_open(&probe) && ctrl_e(b, t, &probe);
                }
                if (!armed) {
                    r.ok = false;
                    r.error = "Ctrl+E was given but the module raised no key event";
                }
            } else {
                b.act(t, "the simulator sends key event 0x102B0 (automatic start)");
                host_key_event(key::auto_start);
            }
            if (o.second_start_key_at >= 0) {
                b.say(t, 0, "the simulator sends key event 0x10063 (first start key)");
                host_key_event(key::start_key);
            }
            b.observe(t);
            if (!r.ok) {
                break;
            }
            if (b.last_activity < t) {
                b.say(t, 0, "the module raised no arming event: nothing is started");
            }
        }
        if (commanded && !second_key_sent && o.second_start_key_at >= 0 &&
            t >= o.second_start_key_at) {
            second_key_sent = true;
            b.act(t, "the simulator sends key event 0x10063 (second start key)");
            host_key_event(key::start_key);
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
        if (commanded && t >= r.command_at + quiet_end && t - b.last_activity >= quiet_end &&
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
    r.end_time = t;
    for (int n = 1; n <= o.engines; ++n) {
        r.engine[n].running = b.engine[n].running;
    }
    r.exchanges = g_peer.exchanges;
    r.record_bytes = g_peer.record_bytes;
    r.key_events = g_host.key_events_raised;
    r.peer_violations = static_cast<int>(g_peer.violations);
    r.peer_violation = g_peer.violation;

    if (keyboard) {
        bench_keyboard_close();
    }
    g_peer.on_exchange = nullptr;
    g_peer.on_write = nullptr;
    rig_unload();
    g_bench = nullptr;
    return r;
}
