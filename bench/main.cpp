// engine_bench: a simulated aircraft around the engine_start module. It plays the simulator
// and FSUIPC, models each piston engine, starts them through the module, prints a timeline and
// a summary, and writes a chart.
#include <cstdio>

#include "bench/options.h"
#include "bench/scenario.h"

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
    if (!b.chart.empty()) {
        std::string error;
        if (!write_chart(b.chart.c_str(), b.scenario, r, &error)) {
            std::fprintf(stderr, "engine_bench: %s\n", error.c_str());
            return 1;
        }
        std::printf("Chart: %s\n", b.chart.c_str());
    }
    std::fflush(stdout);
    return 0;
}
