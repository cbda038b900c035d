/*
 * Builds the run summary as indented JSON text. It holds an engines array with one object per
 * engine, giving its times counted from the start command and its state at the end, and a start
 * object with the orders, times and counts for the whole run. An aircraft object is added only
 * when a panel folder is set. A negative time stands for a moment that never came, and the two
 * helpers turn it into null.
 */
#include "bench/json_out.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json; // keys in the order written

// A negative time is written as null, while 0 and any later time pass through unchanged.
Json time_or_null(double at) {
    return at < 0 ? Json(nullptr) : Json(at);
}

// Gives the time from the command to `at`, or null when either time is negative; for example, `at`
// 12.5 with the command at 10.0 gives 2.5.
Json since(double at, double command_at) {
    return at < 0 || command_at < 0 ? Json(nullptr) : Json(at - command_at);
}

} // namespace

std::string summary_json(const ScenarioOptions& o, const ScenarioResult& r) {
    Json engines = Json::array();
    // Engines are numbered from 1, so r.engine is read at indices 1 to o.engines and index 0 is
    // never read here.
    for (int n = 1; n <= o.engines; ++n) {
        const EngineSummary& e = r.engine[n];
        engines.push_back({
            {"engine", n},
            {"phase1_start", since(e.phase1_at, r.command_at)},
            {"time_to_fire", since(e.fired_at, r.command_at)},
            {"time_to_run", since(e.running_at, r.command_at)},
            {"phase3_end", since(e.phase3_end, r.command_at)},
            {"at_end",
             {{"running", e.running},
              {"phase", stage_phase(e.last_stage)},
              {"stage", stage_name(e.last_stage)}}},
        });
    }
    const Json start = {
        {"command", o.command == StartCommand::ctrl_e ? "Ctrl+E" : "key event 0x102B0"},
        {"command_at", time_or_null(r.command_at)},
        {"work_order", r.work_order},
        {"run_order", r.run_order},
        {"sequence_over_at", since(r.over_at, r.command_at)},
        {"sequence_time", since(r.over_at, r.command_at)},
        {"simulated_time", r.end_time},
        {"time_limit_hit", r.time_limit_hit},
        {"fsuipc_messages", r.exchanges},
        {"fsuipc_bytes", r.record_bytes},
        {"key_events", r.key_events},
        {"energr_sets", r.energr_sets},
    };
    Json summary = {{"engines", engines}, {"start", start}};
    // When no panel folder is set, the aircraft key is left out of the summary altogether rather
    // than written as null.
    if (!o.panel_folder.empty()) {
        summary["aircraft"] = {{"name", aircraft_name(o)},
                               {"title", o.aircraft_title},
                               {"panel_folder", o.panel_folder},
                               {"engines", o.engines_said}};
    }
    // Uses two-space indentation and ends with a newline, so the file closes on a complete line.
    return summary.dump(2) + "\n";
}
