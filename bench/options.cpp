/*
 * Parses the bench's command line with CLI11 into a BenchOptions. It returns -1 to go on, or a
 * code with a message for the caller to print: 0 for help, exit_usage for a bad line, or
 * fly_aircraft's own result when that is 0 or above. After CLI11's checks it turns the word
 * options into enums, makes --gau absolute, and lets fly_aircraft fill the scenario for
 * --aircraft. Only then does it check the per-engine settings against the final engine count,
 * cross-check the times and test each output path. All work is done on a local copy, and *out is
 * written only when every check passes.
 */
#include "bench/options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "bench/flown_aircraft.h"
#include "bench/output_file.h"
#include "files/folders.h"
#include "files/program.h"

namespace {

// main sends a message returned with this code to stderr; help and the other codes go to stdout.
constexpr int exit_usage = 2;

// A per-engine setting: "V" for every engine, "N=V" for engine N. Later ones win.
bool per_engine(const std::vector<std::string>& specs, const char* name, double low, double high,
                int engines, ScenarioOptions* o, double EngineParams::*field, std::string* error) {
    // A spec without "N=" sets all four engine slots, even those past the aircraft's engine count.
    // Specs apply in order, so "60" followed by "2=80" leaves engine 2 at 80 and the rest at 60.
    for (const std::string& spec : specs) {
        int first = 1;
        int last = 4;
        std::string value = spec;
        const size_t eq = spec.find('=');
        if (eq != std::string::npos) {
            const std::string engine = spec.substr(0, eq);
            char* end = nullptr;
            const long n = std::strtol(engine.c_str(), &end, 10);
            // strtol must consume the whole engine part, so "2x=5" and "=5" are refused, as is any
            // number outside 1 to engines.
            if (engine.empty() || *end != 0 || n < 1 || n > engines) {
                *error = std::string("--") + name + " " + spec + ": the engine must be 1 to " +
                         std::to_string(engines);
                return false;
            }
            first = last = static_cast<int>(n);
            value = spec.substr(eq + 1);
        }
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        // The value must parse in full, be finite and lie within [low, high]; for example, --idle
        // 0 is refused because idle's low is 1.
        if (value.empty() || *end != 0 || !std::isfinite(v) || v < low || v > high) {
            std::ostringstream s;
            s << "--" << name << " " << spec << ": the value must be a number from " << low
              << " to " << high << " (N=VALUE for engine N alone)";
            *error = s.str();
            return false;
        }
        for (int n = first; n <= last; ++n) {
            // field is a member pointer, so this one function fills whichever EngineParams setting
            // the caller names.
            o->engine[n].*field = v;
        }
    }
    return true;
}

bool engine_list(const std::vector<int>& list, const char* name, int engines, std::string* error) {
    // Only the range is checked; a repeated engine is accepted and just sets the same flag again
    // later.
    for (int n : list) {
        if (n < 1 || n > engines) {
            *error = std::string("--") + name + ": engine " + std::to_string(n) +
                     " is not one of the aircraft's engines 1 to " + std::to_string(engines);
            return false;
        }
    }
    return true;
}

} // namespace

int parse_options(int argc, const char* const* argv, BenchOptions* out, std::string* message) {
    BenchOptions b;
    ScenarioOptions& o = b.scenario;
    CLI::App app{"engine_bench: try an engine start on your desk. It loads engine_start.gau, "
                 "plays the simulator and FSUIPC around it with a simple model of each piston "
                 "engine, gives the start command and shows what happens, step by step: a "
                 "timeline, a summary and a chart. Times are seconds of simulator time, which the "
                 "bench runs much faster than a clock; nothing is typed and no simulator is "
                 "needed.",
                 "engine_bench"};
    // Each option captures the value its variable holds when the option is added, so the help
    // shows the defaults set before parsing.
    app.option_defaults()->always_capture_default();

    // These options are held as raw lists and words and turned into settings after parsing, once
    // the engine count is final.
    std::vector<int> running, never_fires;
    std::vector<std::string> stops;
    std::vector<std::string> firing_speed, firing_delay, idle, run_up, rise_time;
    std::string command = "event";
    std::string keys = "hook";
    std::string fsuipc = "present";

    AircraftAsk ask;
    // The pointer is kept so that --panel and --simulator can require it and --engines can exclude
    // it.
    CLI::Option* aircraft =
        app.add_option("-a,--aircraft", ask.place,
                       "fly your own aircraft: its folder, one of its panel folders or its "
                       "panel.cfg. The bench runs the engine_start.gau the simulator would load "
                       "for it, with its engines, and says why not when the simulator would not "
                       "load it");
    app.add_option("--panel", ask.panel,
                   "with --aircraft: the panel folder to fly, where the aircraft's variations use "
                   "several (\"2d\" or \"panel.2d\")")
        ->needs(aircraft);
    app.add_option("--simulator", ask.simulator,
                   "with --aircraft: the simulator's folder, for an aircraft kept outside it")
        ->needs(aircraft);
    // Cannot be given together with --aircraft, whose own engines the bench uses.
    app.add_option("-n,--engines", o.engines, "how many engines the aircraft has")
        ->check(CLI::Range(1, 4))
        ->excludes(aircraft);
    app.add_option("--running", running, "engines already running before the start, e.g. 1,2")
        ->delimiter(',');
    app.add_option("-c,--command", command,
                   "how the start is given: event (the simulator's automatic-start control, as "
                   "a key or button assigned to it gives it) or ctrl-e (the Ctrl+E keys, see "
                   "--keys)")
        ->check(CLI::IsMember({"ctrl-e", "ctrl+e", "event", "0x102b0", "0x102B0"}))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast); // a caller's later one wins
    app.add_option("--keys", keys,
                   "how Ctrl+E reaches the gauge: hook (handed straight to it; nothing is "
                   "typed) or typed (real keystrokes, which go to whatever window has the "
                   "keyboard focus: never while the simulator runs)")
        ->check(CLI::IsMember({"hook", "typed"}))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("-r,--rate", o.rate,
                   "how many times a simulator second the simulator calls the gauge (its frame "
                   "rate)")
        ->check(CLI::Range(1.0, 1000.0));
    app.add_option("-t,--time-limit", o.time_limit, "seconds of simulator time to run at most")
        ->check(CLI::Range(1.0, 3600.0));
    app.add_option("--start-at", o.start_at,
                   "seconds of simulator time before the start command is given")
        ->check(CLI::Range(0.1, 600.0));
    app.add_option("--arm-check", o.arm_check,
                   "the value of the simulator variable that the gauge reads as it arms a start "
                   "(below 1, it raises one more event then)")
        ->check(CLI::Range(-1e6, 1e6));
    app.add_option("--fsuipc", fsuipc,
                   "the FSUIPC add-on: present, absent (not installed), refusing (answers no "
                   "request) or old (a version too old)")
        ->check(CLI::IsMember({"present", "absent", "refusing", "old"}));
    app.add_option("--never-fires", never_fires, "engines that never fire, e.g. 3")->delimiter(',');
    app.add_option("--stops-at", stops,
                   "an engine that stops running later: ENGINE@SECONDS of simulator time, e.g. "
                   "3@40");
    // Only a value from 0 up counts as given; the cross-check further down tests for that before
    // comparing it with --start-at.
    app.add_option("--second-start-key", o.second_start_key_at,
                   "seconds of simulator time at which the start key is pressed a second "
                   "time, which stops a start under way (the first press goes with the start "
                   "command); not pressed when not given")
        ->check(CLI::Range(0.0, 3600.0))
        ->default_str(""); // the "none" it holds is outside the range
    // The per-engine options are kept as strings here and parsed by per_engine after parsing,
    // because an N=VALUE spec depends on the final engine count.
    app.add_option("--firing-speed", firing_speed,
                   "the speed the starter must turn an engine at for it to fire, VALUE for "
                   "every engine or ENGINE=VALUE for one (default 60)");
    app.add_option("--firing-delay", firing_delay,
                   "seconds an engine must turn above its firing speed before it fires (default "
                   "0.5)");
    app.add_option("--idle", idle, "the speed an engine settles at once it fires (default 600)");
    app.add_option("--run-up", run_up, "seconds from an engine firing until it runs (default 2)");
    app.add_option("--rise-time", rise_time,
                   "seconds a fired engine takes to come about two thirds of the way to its "
                   "idle speed (default 0.5)");
    app.add_option("--chart", b.chart,
                   "where to draw the chart (an SVG picture: open it in a browser); \"\" for "
                   "none");
    app.add_option("--csv", b.csv, "write every step of the gauge to this file, for a spreadsheet");
    std::string separator = "comma";
    // A CLI11 validator accepts by returning an empty string; any other string becomes the error
    // message.
    const CLI::Validator separator_names(
        [](std::string& name) -> std::string {
            for (const char* known : {",", ";", "comma", "semicolon"}) {
                if (name == known) {
                    return "";
                }
            }
            return name + " is not comma (or ,) nor semicolon (or ;)";
        },
        "{comma,semicolon}");
    app.add_option("--csv-separator", separator,
                   "how the CSV file separates its fields: comma (or ,) with a decimal point, "
                   "or semicolon (or ;) with a decimal comma, for a spreadsheet whose decimal "
                   "mark is a comma")
        ->check(separator_names);
    app.add_option("--json", b.json, "write the summary to this file, for a program (JSON)");
    app.add_option("--gau", o.module_path,
                   "the engine_start.gau to try, e.g. the one in an aircraft's panel folder "
                   "(default: the one beside engine_bench)")
        ->check(CLI::ExistingFile);
    app.add_flag("-q,--quiet", b.quiet, "print the summary only, not the timeline");
    app.footer(
        "Examples:\n"
        "  engine_bench --aircraft \"C:\\...\\SimObjects\\Airplanes\\My Plane\"\n"
        "                                          your aircraft, as the simulator loads it\n"
        "  engine_bench --engines 2                a twin\n"
        "  engine_bench --never-fires 3            engine 3 never fires\n"
        "  engine_bench --gau \"C:\\My Aircraft\\panel\\engine_start.gau\"\n"
        "  engine_bench --csv steps.csv            every step, for a spreadsheet\n"
        "engine_bench /? shows this help too.");

    // The help shows each option's value in words, with its range and default, in place of
    // the parser's type names.
    auto g = [](double v) { return CLI::detail::to_string(v); };
    // option_text replaces the parser's type names in the help. The defaults are read from o and b
    // now, before parsing changes them.
    const std::pair<const char*, std::string> shown_values[] = {
        {"--aircraft", "FOLDER"},
        {"--panel", "NAME"},
        {"--simulator", "FOLDER"},
        {"--engines", "COUNT (1 to 4, default " + g(o.engines) + ")"},
        {"--running", "ENGINES"},
        {"--command", "event|ctrl-e (default event)"},
        {"--keys", "hook|typed (default hook)"},
        {"--rate", "CALLS (1 to 1000, default " + g(o.rate) + ")"},
        {"--time-limit", "SECONDS (1 to 3600, default " + g(o.time_limit) + ")"},
        {"--start-at", "SECONDS (0.1 to 600, default " + g(o.start_at) + ")"},
        {"--arm-check", "VALUE (default " + g(o.arm_check) + ")"},
        {"--fsuipc", "present|absent|refusing|old (default present)"},
        {"--never-fires", "ENGINES"},
        {"--stops-at", "ENGINE@SECONDS"},
        {"--second-start-key", "SECONDS"},
        {"--firing-speed", "[ENGINE=]SPEED"},
        {"--firing-delay", "[ENGINE=]SECONDS"},
        {"--idle", "[ENGINE=]SPEED"},
        {"--run-up", "[ENGINE=]SECONDS"},
        {"--rise-time", "[ENGINE=]SECONDS"},
        {"--chart", "FILE (default " + b.chart + ")"},
        {"--csv", "FILE"},
        {"--csv-separator", "comma|semicolon (default comma)"},
        {"--json", "FILE"},
        {"--gau", "FILE"},
    };
    for (const auto& [name, text] : shown_values) {
        app.get_option(name)->option_text(text);
    }

    try {
        for (int i = 1; i < argc; ++i) {
            // "/?" anywhere on the line shows the help, because it is checked before CLI11 sees
            // the line.
            if (std::string(argv[i]) == "/?") { // the way a Windows user asks
                throw CLI::CallForHelp();
            }
        }
        // For a drop, only a three-word line built from argv[0] and argv[1] is parsed. The chart
        // path set just before it stays unless that line changes it.
        if (dropped_on(argc, argv)) {
            // Explorer's way: the path of what was dropped on the program, alone.
            // The chart goes beside the program, as after a double click.
            b.chart = shown(beside_program("chart.svg"));
            const char* const as_aircraft[] = {argv[0], "--aircraft", argv[1]};
            app.parse(3, as_aircraft);
        } else {
            app.parse(argc, argv);
        }
    } catch (const CLI::CallForHelp&) {
        *message = app.help();
        // Help is not an error: it returns 0 and main prints it to stdout.
        return 0;
    } catch (const CLI::ParseError& e) {
        *message = std::string("engine_bench: ") + e.what() + "\nRun with --help for usage.";
        return exit_usage;
    }

    std::string error;
    // CLI11's ranges let a NaN through; a NaN rate or time would never end the run.
    for (double v : {o.rate, o.time_limit, o.start_at, o.arm_check, o.second_start_key_at}) {
        if (!std::isfinite(v)) {
            *message = "engine_bench: every number must be finite\nRun with --help for usage.";
            return exit_usage;
        }
    }
    // Both Ctrl+E spellings select ctrl_e. Any other value that passed the member check is a
    // key-event command; the same falling-through rule gives hook for --keys and present for
    // --fsuipc.
    o.command =
        command == "ctrl-e" || command == "ctrl+e" ? StartCommand::ctrl_e : StartCommand::key_event;
    o.keys = keys == "typed" ? KeyInput::typed : KeyInput::hook;
    // Either name picks the separator: "semicolon" or ";" gives the semicolon style, and anything
    // else that passed the validator gives comma.
    b.csv_style = csv_style_for(separator == "semicolon" || separator == ";" ? ';' : ',');
    if (!o.module_path.empty()) {
        // A relative path would be looked for beside the program first.
        o.module_path = shown(absolute_path(path_from_utf8(o.module_path)));
    }
    o.fsuipc = fsuipc == "absent"     ? FsuipcMode::absent
               : fsuipc == "refusing" ? FsuipcMode::refusing
               : fsuipc == "old"      ? FsuipcMode::too_old
                                      : FsuipcMode::present;
    // With --aircraft, the --gau path (now absolute, or empty) is passed along. fly_aircraft
    // receives o, so the engine count is read only after this call; a result of 0 or above stops
    // here with b.aircraft as the message.
    if (!ask.place.empty()) {
        ask.gau = o.module_path;
        const int flown = fly_aircraft(ask, &o, &b.aircraft);
        if (flown >= 0) {
            *message = b.aircraft;
            message->pop_back(); // its last line's ending: the caller ends it
            return flown;
        }
    }
    const int engines = o.engines;
    // The checks run in order and stop at the first failure, whose text is left in error.
    bool ok = engine_list(running, "running", engines, &error) &&
              engine_list(never_fires, "never-fires", engines, &error) &&
              per_engine(firing_speed, "firing-speed", 0, 1e5, engines, &o,
                         &EngineParams::firing_speed, &error) &&
              per_engine(firing_delay, "firing-delay", 0, 600, engines, &o,
                         &EngineParams::firing_delay, &error) &&
              per_engine(idle, "idle", 1, 1e5, engines, &o, &EngineParams::idle, &error) &&
              per_engine(run_up, "run-up", 0, 600, engines, &o, &EngineParams::run_up, &error) &&
              per_engine(rise_time, "rise-time", 0.01, 600, engines, &o, &EngineParams::rise_time,
                         &error);
    for (size_t i = 0; ok && i < stops.size(); ++i) {
        const std::string& s = stops[i];
        // For ENGINE@SECONDS, strtol must end exactly at '@'. So "3@40" stops engine 3 at 40 s,
        // while "3x@40", "@40" and "5@40" on a twin are refused.
        const size_t at = s.find('@');
        char* end = nullptr;
        const long n = at == std::string::npos ? 0 : std::strtol(s.c_str(), &end, 10);
        const bool engine_ok =
            at != std::string::npos && end == s.c_str() + at && n >= 1 && n <= engines;
        const std::string when = at == std::string::npos ? "" : s.substr(at + 1);
        // end is reused for the time, which must parse in full and lie from 0 to 3600.
        const double t = std::strtod(when.c_str(), &end);
        if (!engine_ok || when.empty() || *end != 0 || !std::isfinite(t) || t < 0 || t > 3600) {
            error = "--stops-at " + s + ": give ENGINE@SECONDS, the engine 1 to " +
                    std::to_string(engines) + " and the time 0 to 3600";
            ok = false;
            break;
        }
        // A later --stops-at for the same engine overwrites the earlier one.
        o.engine[n].stops_at = t;
    }
    // The command has to come inside the run: --start-at 30 with --time-limit 30 is refused.
    if (ok && o.start_at >= o.time_limit) {
        error = "--start-at must come before the time limit";
        ok = false;
    }
    if (ok && o.second_start_key_at >= 0 && o.second_start_key_at < o.start_at) {
        error = "--second-start-key must not come before the start command (--start-at)";
        ok = false;
    }
    if (!ok) {
        *message = "engine_bench: " + error + "\nRun with --help for usage.";
        return exit_usage;
    }
    // Each output path is tested before the run, so a path that cannot be written stops the
    // program before anything is simulated. Only the chart's message adds how to move or drop it.
    for (const std::string* path : {&b.chart, &b.csv, &b.json}) {
        if (!path->empty() && !output_writable(*path, &error)) {
            // The chart is drawn unasked, into the working folder (which a double click makes
            // the program's own, perhaps one that the user may not write to).
            *message =
                "engine_bench: " + error +
                (path == &b.chart ? " (--chart PATH draws it elsewhere, --chart \"\" not at all)"
                                  : "");
            return exit_usage;
        }
    }
    // These flags are set only after every check has passed, and *out then receives the whole copy
    // at once.
    for (int n : running) {
        o.engine[n].running_at_start = true;
    }
    for (int n : never_fires) {
        o.engine[n].never_fires = true;
    }
    *out = b;
    // -1 tells the caller to go on and run the scenario.
    return -1;
}
