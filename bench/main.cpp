// engine_bench: a simulated aircraft around the engine_start module. It plays the simulator
// and FSUIPC, models each piston engine, starts them through the module, prints a timeline and
// a summary, and writes a chart and, when asked, the steps as CSV and the summary as JSON.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/chart.h"
#include "bench/csv_out.h"
#include "bench/json_out.h"
#include "bench/options.h"
#include "bench/output_file.h"
#include "bench/scenario.h"
#include "bench/timeline.h"
#include "aircraft/program_place.h"
#include "files/console.h"
#include "files/folders.h"
#include "files/program.h"

namespace {

// Where a file went, in full: the folder a user looks in.
std::string full_path(const std::string& path) {
    return shown(absolute_path(path_from_utf8(path)));
}

int run(int argc, char** argv) {
    BenchOptions b;
    std::string message;
    const int parsed = parse_options(argc, argv, &b, &message);
    if (parsed >= 0) {
        // Help, and an aircraft the bench will not fly (said as engine_setup check says it), go
        // to the output; a wrong command line to the errors.
        std::fprintf(parsed == 2 ? stderr : stdout, "%s\n", message.c_str());
        return parsed;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 1 << 12);
    std::printf("%s%s", b.aircraft.c_str(), b.aircraft.empty() ? "" : "\n");
    std::function<void(const TimelineEntry&)> print;
    if (!b.quiet) {
        std::printf("%s\n", timeline_heading(b.scenario).c_str());
        print = [](const TimelineEntry& e) { std::printf("%s\n", timeline_line(e).c_str()); };
    }
    const ScenarioResult r = run_scenario(b.scenario, print);
    std::printf("%s%s", b.quiet ? "" : "\n", scenario_summary(b.scenario, r).c_str());
    if (!r.ok) {
        return 1;
    }
    const struct {
        const char* what;
        const std::string& path;
        std::string text;
    } outputs[] = {
        {"Chart", b.chart, b.chart.empty() ? "" : chart_svg(b.scenario, r)},
        {"Steps (CSV)", b.csv, b.csv.empty() ? "" : steps_csv(b.scenario, r, b.csv_style)},
        {"Summary (JSON)", b.json, b.json.empty() ? "" : summary_json(b.scenario, r)},
    };
    int code = 0;
    for (const auto& out : outputs) {
        if (out.path.empty()) {
            continue;
        }
        std::string error;
        if (write_output_file(out.path, out.text, &error)) {
            std::printf("%s: %s\n", out.what, full_path(out.path).c_str());
        } else {
            std::fprintf(stderr, "engine_bench: %s\n", error.c_str());
            code = 1;
        }
    }
    return code;
}

int bench_main(int argc, char** argv) {
    // Started by a double click, the console closes with the program: what it said stays on
    // the screen until the user has read it.
    const bool own_console = console_is_own();
    int code = 1;
#ifdef _WIN32
    // Double-clicked inside the zip, Explorer runs the program alone, without the module.
    if (started_inside_zip(this_program(), "")) {
        std::printf("engine_bench is running from inside the zip, without the files that come "
                    "with it.\n\nExtract all files first (right-click the zip, then Extract All), "
                    "and run engine_bench from the folder they went to.\n");
    } else
#endif
    {
        code = run(argc, argv);
    }
    if (own_console) {
        std::printf("\nPress Enter to close this window.");
        std::fflush(stdout);
        for (int c = 0; c != '\n' && c != EOF;) {
            c = std::getchar();
        }
    }
    std::fflush(stdout);
    return code;
}

} // namespace

// The command line as UTF-8 text, whatever the system's code page: any output path works.
int main(int argc, char** argv) {
    std::vector<std::string> args = program_arguments(argc, argv);
    std::vector<char*> arg_pointers;
    for (std::string& arg : args) {
        arg_pointers.push_back(&arg[0]);
    }
    arg_pointers.push_back(nullptr);
    return bench_main(static_cast<int>(args.size()), arg_pointers.data());
}
