// The readable side of a run: one line per timeline entry, and the summary after it. Every time
// shown counts seconds of simulator time from the start command, as a pilot counts from the key
// press.
#include <cstdio>

#include "bench/timeline.h"
#include "bench/text.h"

namespace {

// A time since the start command, or a dash for one that never came.
std::string since(double at, double command_at) {
    // A negative time on either side means it never came; for example, fired at 12.50 with the
    // command at 1.00 shows "11.50 s".
    if (at < 0 || command_at < 0) {
        return "-";
    }
    return format("%.2f s", at - command_at);
}

} // namespace

std::string timeline_heading(const ScenarioOptions& o) {
    // Only a user's aircraft sets panel_folder, so its name and engine description lead the
    // heading; command_time works the command's time out from the options, not from a result.
    if (!o.panel_folder.empty()) {
        return "Timeline of " + aircraft_name(o) + ", " + o.engines_said +
               format(" (seconds of simulator time since the start command, given at %.2f s; "
                      "before it, negative):",
                      command_time(o));
    }
    return format("Timeline (seconds of simulator time since the start command, given at %.2f s; "
                  "before it, negative):",
                  command_time(o));
}

std::string timeline_line(const TimelineEntry& e) {
    std::string out;
    // Both branches give the same width before the text for one-digit engines, "  engine 1  " and
    // twelve spaces, so entries line up.
    if (e.engine != 0) {
        add(&out, "%8.2f s  engine %d  %s", e.since, e.engine, e.text.c_str());
    } else {
        add(&out, "%8.2f s            %s", e.since, e.text.c_str());
    }
    return out;
}

std::string scenario_summary(const ScenarioOptions& o, const ScenarioResult& r) {
    std::string out;
    // A failed run, whether in set-up or through Ctrl+E raising no key event, reports only its
    // error, as the per-engine figures carry no meaning then.
    if (!r.ok) {
        add(&out, "The bench could not run: %s\n", r.error.c_str());
        return out;
    }
    if (!o.panel_folder.empty()) {
        out += "Aircraft: " + aircraft_name(o) + ", " + o.engines_said + "\n";
    }
    add(&out, "Per engine (seconds of simulator time since the start command):\n");
    add(&out, "  engine  phase 1 from     fires at      runs at  phase 3 until   at the end\n");
    for (int n = 1; n <= o.engines; ++n) {
        const EngineSummary& e = r.engine[n];
        std::string state = e.running ? "running" : "not running";
        // An engine that was left in a stage also names that phase and stage; idle adds nothing.
        if (e.last_stage != Stage::idle) {
            state += std::string(", in phase ") + std::to_string(stage_phase(e.last_stage)) + " (" +
                     stage_name(e.last_stage) + ")";
        }
        // The field widths match the heading row's columns; the phase-3 column shows phase3_end,
        // the last phase-3 step.
        add(&out, "  %6d  %12s  %11s  %11s  %13s   %s\n", n,
            since(e.phase1_at, r.command_at).c_str(), since(e.fired_at, r.command_at).c_str(),
            since(e.running_at, r.command_at).c_str(), since(e.phase3_end, r.command_at).c_str(),
            state.c_str());
    }
    add(&out, "The whole start:\n");
    std::string order;
    for (int n : r.run_order) {
        order += (order.empty() ? "" : ", ") + std::to_string(n);
    }
    std::string worked;
    for (int n : r.work_order) {
        worked += (worked.empty() ? "" : ", ") + std::to_string(n);
    }
    // A reason for no start comes before the sequence's end or non-end, since neither tells
    // anything then.
    if (!r.nothing_started.empty()) {
        add(&out, "  %s\n", r.nothing_started.c_str());
    } else if (r.over_at >= 0) {
        add(&out, "  sequence over %s after the start command\n",
            since(r.over_at, r.command_at).c_str());
    } else {
        add(&out, "  sequence not over when the run ended, %s after the start command%s\n",
            since(r.end_time, r.command_at).c_str(), r.time_limit_hit ? " (time limit)" : "");
    }
    add(&out, "  engines worked on in the order: %s\n", worked.empty() ? "none" : worked.c_str());
    add(&out, "  engines came to run in the order: %s\n", order.empty() ? "none" : order.c_str());
    // These two are absolute simulator times, unlike the rest of the summary, which counts from
    // the command.
    add(&out, "  simulated %.2f s in all, the start command at %.2f s\n", r.end_time, r.command_at);
    add(&out, "  FSUIPC: %u messages, %llu bytes of records\n", r.exchanges,
        static_cast<unsigned long long>(r.record_bytes));
    add(&out, "  key events raised by the module: %lld; EnergR set %d times\n", r.key_events,
        r.energr_sets);
    // The result keeps only the first violation's text, so the count can be larger than what is
    // described.
    if (r.peer_violations != 0) {
        add(&out, "  FSUIPC protocol violations: %d, the first: %s\n", r.peer_violations,
            r.peer_violation.c_str());
    }
    return out;
}
