// engine_bench: a simulated aircraft around the engine_start module. It plays the simulator
// and FSUIPC, models each piston engine, starts them through the module, prints a timeline and
// a summary, and writes a chart and, when asked, the steps as CSV and the summary as JSON.
#include <cstdio>

#include "bench/csv_out.h"
#include "bench/json_out.h"
#include "bench/options.h"
#include "bench/output_file.h"
#include "bench/chart.h"
#include "bench/scenario.h"
#include "bench/timeline.h"

int main(int argc, char** argv) {
    BenchOptions b;
    std::string message;
    const int parsed = parse_options(argc, argv, &b, &message);
    if (parsed >= 0) {
        std::fprintf(parsed == 0 ? stdout : stderr, "%s\n", message.c_str());
        return parsed;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 1 << 12);
    std::function<void(const TimelineEntry&)> print;
    if (!b.quiet) {
        std::printf("Timeline (simulator time):\n");
        print = [](const TimelineEntry& e) { std::printf("%s\n", timeline_line(e).c_str()); };
    }
    const ScenarioResult r = run_scenario(b.scenario, print);
    std::printf("\n%s", scenario_summary(b.scenario, r).c_str());
    if (!r.ok) {
        return 1;
    }
    const struct {
        const char* what;
        const std::string& path;
        std::string (*text)(const ScenarioOptions&, const ScenarioResult&);
    } outputs[] = {
        {"Chart", b.chart, &chart_svg},
        {"Steps (CSV)", b.csv, &steps_csv},
        {"Summary (JSON)", b.json, &summary_json},
    };
    int code = 0;
    for (const auto& out : outputs) {
        if (out.path.empty()) {
            continue;
        }
        std::string error;
        if (write_output_file(out.path, out.text(b.scenario, r), &error)) {
            std::printf("%s: %s\n", out.what, out.path.c_str());
        } else {
            std::fprintf(stderr, "engine_bench: %s\n", error.c_str());
            code = 1;
        }
    }
    std::fflush(stdout);
    return code;
}
