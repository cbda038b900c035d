/*
 * Turns what the module did, read from the host's and the FSUIPC peer's call logs, and what the
 * modelled engines did, into timeline entries and result fields. observe reads and then clears
 * both logs; advance_engines tells the engine changes; sample appends one Sample of every engine's
 * speed, stage and state. An engine's repeated key events are folded into an EventRun and said
 * once, as a count, when that engine's next line or any simulator action comes, so close_runs has
 * to run before any line that must follow them. The StageTracker decides which stage changes are
 * taken, and set_stage speaks only for those.
 */
#include "bench/narration.h"

#include <cstring>

#include "bench/text.h"
#include "standin/host.h"
#include "standin/numbers.h"
#include "standin/peer.h"

void Narrator::act(double t, const std::string& text) {
    // Passing -1 closes the runs of every engine, so the folded repeats are said before the
    // simulator's action.
    close_runs(-1);
    say(t, 0, text);
}

void Narrator::say(double t, int n, const std::string& text) {
    // Each entry also carries its time since the command; for example, t 12.3 with command_at 10.0
    // gives 2.3. The sink, when set, receives the entry as soon as it is added.
    r.timeline.push_back(TimelineEntry{t, t - command_at, n, text});
    if (sink) {
        sink(r.timeline.back());
    }
}

void Narrator::close_run(size_t i) {
    const EventRun& run = runs[i];
    // A run's first raise was already said in raised, so only a count above one adds a line; the
    // run is erased either way.
    if (run.count > 1) {
        const EventRole role = event_role(run.event);
        say(run.last, role.engine,
            format("  ... 0x%05X %s raised %d times in all, the last at %.2f s", run.event,
                   role.name, run.count, run.last - command_at));
    }
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
}

void Narrator::close_runs(int engine_only) {
    // Walks backwards because close_run erases element i, which keeps the indices of the runs not
    // yet visited valid.
    for (size_t i = runs.size(); i-- > 0;) {
        if (engine_only < 0 || event_role(runs[i].event).engine == engine_only) {
            close_run(i);
        }
    }
}

void Narrator::raised(double t, uint32_t event) {
    // An event with no engine is said every time it is raised. An engine's event is said on its
    // first raise and only counted afterwards, so five raises in a row give one line now and one
    // "raised 5 times" line later.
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

void Narrator::set_stage(double t, int n, Stage s, const std::string& detail) {
    const Stage was = stages.stage[n];
    // When the tracker does not take the change, nothing is said and nothing in the result is
    // touched.
    if (!stages_enter(&stages, n, s)) {
        return;
    }
    // The engine's folded key events are said before its new stage.
    close_runs(n);
    EngineSummary& e = r.engine[n];
    e.last_stage = s;
    std::string text;
    switch (s) {
    case Stage::spin_up:
    case Stage::hold:
    case Stage::ramp:
        // Coming into phase 1 from another phase appends the engine to work_order again each time,
        // while phase1_at keeps only the first time.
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
        // Only the first entry into phase 3 is kept.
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

void Narrator::worked_on(double t, int n) {
    r.engine[n].last_step_at = t;
    stages_worked(&stages, t);
}

// phase2_read and phase2_wrote are indexed by engine and shared across one whole observe, so that
// a phase-2 read with no write can be judged afterwards.
void Narrator::exchange(double t, const ReadExchange& x, bool* phase2_read, bool* phase2_wrote) {
    const int n = x.engine;
    switch (x.kind) {
    case ExchangeKind::open:
        // The link opening is said once per Narrator, however many open exchanges come.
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
        r.engine[n].last_step_at = t;
        stages_phase1_reads(&stages, n, t);
        return;
    case ExchangeKind::phase2_reads:
        worked_on(t, n);
        phase2_read[n] = true;
        return;
    case ExchangeKind::spin_up_writes:
        set_stage(t, n, Stage::spin_up);
        return;
    case ExchangeKind::hold_writes:
        set_stage(t, n, Stage::hold, format(" at speed %.1f", aircraft.engine[n].written));
        return;
    case ExchangeKind::ramp_writes:
        set_stage(t, n, Stage::ramp);
        return;
    case ExchangeKind::handover_writes:
        // An engine whose handover arrives before any phase-1 stage was seen is put into spin_up
        // first, so that it has a phase 1 to end.
        if (stage_phase(stages.stage[n]) != 1) {
            set_stage(t, n, Stage::spin_up); // phase 1 ended at its first step
        }
        close_runs(n);
        say(t, n,
            format("phase 1 ends at speed %.1f: 1 written to 0x%04X", aircraft.engine[n].written,
                   off_handover[n]));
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

void Narrator::observe(double t) {
    // The host's log first: whether a step ran (the module refreshes the engine count once
    // per step) and which engines had a phase-2/3 step, so that a phase 3 that ended at
    // the step before is said before anything of this step.
    bool step = false;
    // Indexed by engine 1 to 4; element 0 is unused. Only a nonzero result from engine_of marks an
    // engine.
    bool phase23[5] = {};
    for (int i = 0; i < g_host.log_count; ++i) {
        const HostCall& c = g_host.log[i];
        if (c.kind == HostCallKind::refresh_var && c.a == tok_count) {
            step = true;
        } else if (c.kind == HostCallKind::raise_key_event) {
            if (int n = engine_of(ev_phase23, c.a)) {
                phase23[n] = true;
            }
        }
    }
    if (step) {
        for (int n = 1; n <= 4; ++n) {
            // An engine with a phase-2/3 key event in this step is still being worked on, so its
            // phase 3 is not closed. The idle entry is stamped with the tracker's phase3_end
            // rather than t.
            if (!phase23[n] && stages_phase3_over(stages, n, aircraft_all_running(aircraft))) {
                set_stage(stages.phase3_end[n], n, Stage::idle,
                          format(": phase 3 ended at %.2f s", stages.phase3_end[n] - command_at));
            }
        }
    }

    // FSUIPC: the exchanges, in order.
    bool phase2_read[5] = {};
    bool phase2_wrote[5] = {};
    // With a refusing FSUIPC, each message since the last look gets its own line, numbered from 1.
    // exchanges_seen moves up in every mode.
    if (g_peer.exchanges > exchanges_seen && o.fsuipc == FsuipcMode::refusing) {
        for (uint32_t i = exchanges_seen; i < g_peer.exchanges; ++i) {
            say(t, 0, format("FSUIPC refuses message %u", i + 1));
        }
    }
    exchanges_seen = g_peer.exchanges;
    // Consecutive log records that share an exchange number form one exchange, from i to j-1, and
    // are classified together.
    for (int i = 0; i < g_peer.log_count;) {
        int j = i;
        while (j < g_peer.log_count && g_peer.log[j].exchange == g_peer.log[i].exchange) {
            ++j;
        }
        exchange(t, classify_exchange(&g_peer.log[i], j - i), phase2_read, phase2_wrote);
        i = j;
    }
    // Cleared after reading, so the next observe sees only new records.
    peer_clear_log();
    for (int n = 1; n <= 4; ++n) {
        // A phase-2 read with no write in the same look is taken as firing. A phase-2/3 key event
        // with no phase-2 read is a phase-3 step, which also moves phase3_end to t.
        if (phase2_read[n] && !phase2_wrote[n]) {
            set_stage(t, n, Stage::firing); // fires, and its own speed is the higher
        } else if (phase23[n] && !phase2_read[n]) {
            stages_phase3_step(&stages, n, t, aircraft.engine[n].running);
            set_stage(t, n, Stage::running_in);
            r.engine[n].phase3_end = t;
        }
    }

    // EnergR.
    if (const NamedVar* v = host_named(var_energr)) {
        // Only a change in the set count is looked at. Setting the same value again updates
        // r.energr_sets but says nothing.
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
        // Arming is passed to the tracker before the event itself is said.
        if (c.a == ev_arming) {
            // Every engine not running goes back to phase 1: the next step shows it.
            stages_armed(&stages, t);
        }
        // An engine's key events mark it as worked on, except the ones named replay.
        if (role.engine != 0 && std::strcmp(role.name, "replay") != 0) {
            worked_on(t, role.engine);
        }
        raised(t, c.a);
    }
    host_clear_log();

    // after_step runs last, once everything in this step has been said. stepped stays true until
    // the next sample clears it.
    if (step) {
        stepped = true;
        after_step(t);
    }
}

void Narrator::after_step(double t) {
    // A step in which the module worked on no engine.
    if (!stages_idle_step(&stages, t)) {
        return;
    }
    for (int n = 1; n <= 4; ++n) {
        if (stages_hold(&stages, n)) {
            close_runs(n);
            say(t, n,
                format("the module no longer steps it: held in phase %d (%s)",
                       stage_phase(stages.stage[n]), stage_name(stages.stage[n])));
        }
    }
    const bool all_running = aircraft_all_running(aircraft);
    // over_at is set once, to the tracker's last activity time rather than t. Later idle steps
    // with every engine running add no line.
    if (all_running && r.over_at < 0) {
        r.over_at = stages.last_activity;
        say(t, 0, "sequence over: every engine runs and the module works on none");
    } else if (!all_running) {
        say(t, 0, "the module works on no engine, and not every engine runs");
    }
}

void Narrator::advance_engines(double t, double dt) {
    EngineChange changes[5] = {};
    aircraft_advance(&aircraft, t, dt, changes);
    const EngineModel* engine = aircraft.engine;
    // Changes are said in the order stops, fires, runs. fired_at and running_at keep the first
    // time only, and run_order gets an engine on its first run alone.
    for (int n = 1; n <= o.engines; ++n) {
        const EngineChange c = changes[n];
        EngineSummary& e = r.engine[n];
        if (c.fired || c.stopped) {
            close_runs(n); // its key events so far come first
        }
        if (c.stopped) {
            say(t, n,
                format("stops: running variable 0x%02X 0.0, 0x%04X reads 0", tok_running[n],
                       off_firing[n]));
        }
        if (c.fired) {
            if (e.fired_at < 0) {
                e.fired_at = t;
            }
            say(t, n,
                format("fires at written speed %.1f: 0x%04X reads 1", engine[n].written,
                       off_firing[n]));
        }
        if (c.ran) {
            if (e.running_at < 0) {
                e.running_at = t;
                r.run_order.push_back(n);
            }
            say(t, n,
                format("runs at speed %.1f: running variable 0x%02X 1.0", engine[n].speed,
                       tok_running[n]));
        }
    }
}

void Narrator::sample(double t) {
    Sample s{};
    s.t = t;
    s.step = stepped;
    stepped = false;
    // Engines beyond o.engines are recorded as speed 0, not fired and not running, but their
    // tracked stage is still copied.
    for (int n = 1; n <= 4; ++n) {
        const EngineModel& e = aircraft.engine[n];
        s.speed[n] = n <= o.engines ? e.speed : 0.0;
        s.stage[n] = stages.stage[n];
        s.fired[n] = n <= o.engines && e.fired;
        s.running[n] = n <= o.engines && e.running;
    }
    s.energr = energr;
    r.samples.push_back(s);
}
