// The readable side of a run: one line per timeline entry, and the summary after it.
#include <cstdio>

#include "bench/timeline.h"
#include "bench/text.h"

namespace {

// A time after the start command, or a dash.
std::string after(double at, double command_at) {
    if (at < 0 || command_at < 0) {
        return "-";
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", at - command_at);
    return buf;
}

std::string at_time(double at) {
    if (at < 0) {
        return "-";
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", at);
    return buf;
}

} // namespace

std::string timeline_line(const TimelineEntry& e) {
    std::string out;
    if (e.engine != 0) {
        add(&out, "%8.2f s  engine %d  %s", e.t, e.engine, e.text.c_str());
    } else {
        add(&out, "%8.2f s            %s", e.t, e.text.c_str());
    }
    return out;
}

std::string scenario_summary(const ScenarioOptions& o, const ScenarioResult& r) {
    std::string out;
    if (!r.ok) {
        add(&out, "The bench could not run: %s\n", r.error.c_str());
        return out;
    }
    add(&out, "Per engine (simulator time; \"after\" counts from the start command at %s):\n",
        at_time(r.command_at).c_str());
    add(&out, "  engine  phase 1 at  fired after  running after  phase-3 end   at the end\n");
    for (int n = 1; n <= o.engines; ++n) {
        const EngineSummary& e = r.engine[n];
        std::string state = e.running ? "running" : "not running";
        if (e.last_stage != Stage::idle) {
            state += std::string(", in phase ") + std::to_string(stage_phase(e.last_stage)) + " (" +
                     stage_name(e.last_stage) + ")";
        }
        add(&out, "  %6d  %10s  %11s  %13s  %11s   %s\n", n, at_time(e.phase1_at).c_str(),
            after(e.fired_at, r.command_at).c_str(), after(e.running_at, r.command_at).c_str(),
            at_time(e.phase3_end).c_str(), state.c_str());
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
    if (!r.nothing_started.empty()) {
        add(&out, "  %s\n", r.nothing_started.c_str());
    } else if (r.over_at >= 0) {
        add(&out, "  sequence over at %.2f s: %.2f s of simulated time after the command\n",
            r.over_at, r.over_at - r.command_at);
    } else {
        add(&out, "  sequence not over when the run ended at %.2f s%s\n", r.end_time,
            r.time_limit_hit ? " (time limit)" : "");
    }
    add(&out, "  engines worked on in the order: %s\n", worked.empty() ? "none" : worked.c_str());
    add(&out, "  engines came to run in the order: %s\n", order.empty() ? "none" : order.c_str());
    add(&out, "  simulated %.2f s in all\n", r.end_time);
    add(&out, "  FSUIPC: %u messages, %llu bytes of records\n", r.exchanges,
        static_cast<unsigned long long>(r.record_bytes));
    add(&out, "  key events raised by the module: %lld; EnergR set %d times\n", r.key_events,
        r.energr_sets);
    if (r.peer_violations != 0) {
        add(&out, "  FSUIPC protocol violations: %d, the first: %s\n", r.peer_violations,
            r.peer_violation.c_str());
    }
    return out;
}
