#include "bench/flown_aircraft.h"

#include "aircraft/model.h"
#include "aircraft/names.h"
#include "files/folders.h"

namespace {

void say(std::string* out, const std::string& line) {
    *out += line;
    *out += '\n';
}

// engine_setup's command line for the same aircraft.
std::string setup_command(const char* command, const AircraftAsk& ask) {
    // The place and simulator are quoted and the panel is not: ask.place X with panel P gives
    // engine_setup install "X" --panel P.
    std::string line = std::string("engine_setup ") + command + " \"" + ask.place + "\"";
    if (!ask.panel.empty()) {
        line += " --panel " + ask.panel;
    }
    if (!ask.simulator.empty()) {
        line += " --simulator \"" + ask.simulator + "\"";
    }
    return line;
}

// What check found behind its verdict, and what mends it: the lines after "not run: ...".
void say_mend(const CheckFacts& facts, const AircraftAsk& ask, std::string* out) {
    const std::string install = setup_command("install", ask);
    // Without a panel folder in use, none of the checks below apply, so only the names the
    // variations use are listed.
    if (!facts.aircraft.folder_used) {
        say(out, "  its variations use: " + key_list(facts.aircraft.used) +
                     "; choose one with --panel NAME, or give the aircraft folder");
        return;
    }
    const CheckedPanel& asked = facts.asked;
    // When the asked panel has an alias, the aliased panel is the one judged and named in the
    // messages.
    const CheckedPanel& judged = asked.alias.empty() ? asked : facts.aliased;
    // An unreadable panel stops here, printing the asked panel's problem if it failed, otherwise
    // the aliased one's.
    if (!asked.read || (!asked.alias.empty() && !facts.aliased.read)) {
        say(out, "  " + (asked.read ? facts.aliased.problem : asked.problem));
        return;
    }
    // Only a missing or unreadable gauge line ends here; html_only and read go on to the module.
    switch (facts.line.state) {
    case GaugeLine::none:
        say(out, "  no gauge line of engine_start in " + shown(judged.where.cfg));
        say(out, "  " + install + " installs it");
        return;
    case GaugeLine::not_read:
        say(out,
            "  " + facts.line.where + ": the simulator will not read it: " + facts.line.unread);
        say(out, "  put that right by hand, or run " + setup_command("remove", ask) + " and then " +
                     install);
        return;
    case GaugeLine::html_only:
    case GaugeLine::read:
        break;
    }
    const ModuleFacts& module = facts.module;
    // The first three module branches fall through to the install advice at the end; the simulator
    // and "says the same" branches return before it.
    if (module.found == ModuleFound::nowhere) {
        say(out,
            "  no engine_start.gau in " + shown(judged.where.folder) +
                (facts.simulator.gauges.empty() ? "" : " nor in " + shown(facts.simulator.gauges)));
    } else if (module.found == ModuleFound::unreadable) {
        say(out, "  " + module.problem);
    } else if (!module.not_module.empty()) {
        say(out, "  " + shown(module.path) + " is not engine_start.gau: " + module.not_module);
    } else if (facts.simulator.folder.empty()) {
        say(out, "  " + facts.simulator.missing);
        return;
    } else {
        // Module and simulator both look in order here, so the verdict is left to check itself.
        say(out, "  " + setup_command("check", ask) + " says the same");
        return;
    }
    say(out, "  " + install + " puts the module in the panel folder");
}

// The title of the first variation that uses the panel folder; empty when none says.
std::string title_of(const CheckFacts& facts, const std::string& panel_folder) {
    // The first matching variation wins, compared with same_name.
    for (const Variation& variation : facts.aircraft.files.variations) {
        if (same_name(variation.panel, panel_folder)) {
            return variation.title;
        }
    }
    return "";
}

} // namespace

int fly_aircraft(const AircraftAsk& ask, ScenarioOptions* o, std::string* said) {
    // Every panel folder the variations use, to say them when there are several: the bench flies
    // one.
    const PanelChoice choice = choose_panels(path_from_utf8(ask.place), ask.panel, true);
    // With no target, choice.lines says why; each line is printed with the program's prefix and
    // the exit code is 2.
    if (choice.targets.empty()) {
        for (const std::string& line : choice.lines) {
            say(said, "engine_bench: " + line);
        }
        return 2;
    }
    // Several targets are listed by folder name, comma-separated, and also end with exit code 2,
    // since the bench flies one.
    if (choice.targets.size() > 1) {
        std::string folders;
        for (const PanelTarget& t : choice.targets) {
            folders += (folders.empty() ? "" : ", ") + t.folder.filename().u8string();
        }
        say(said, "engine_bench: the aircraft's variations use " +
                      std::to_string(choice.targets.size()) + " panels: " + folders +
                      "; choose the one to fly with --panel NAME");
        return 2;
    }
    const PanelTarget& target = choice.targets.front();
    AircraftPlaces places;
    places.simulator = ask.simulator;
    // Only the simulator folder is carried into places here.
    const CheckFacts facts = gather_check(places, choice, target);
    o->panel_folder = target.folder.filename().u8string();
    o->aircraft_title = title_of(facts, o->panel_folder);
    if (o->aircraft_title.empty()) {
        o->aircraft_title = choice.aircraft.filename().u8string(); // no variation's title
    }
    say(said, "aircraft: " + aircraft_name(*o) + ", " + shown(target.cfg));
    for (const std::string& line : choice.lines) {
        say(said, "aircraft: " + line);
    }

    // The verdict, as engine_setup check gives it; a module given with --gau runs whatever the
    // aircraft loads, but never on engines the gauge cannot start.
    const EngineData& engines = facts.aircraft.files.engines;
    // With --gau only the engines can stop the run; without it, load_problem gives the whole
    // verdict.
    const std::string problem = ask.gau.empty() ? load_problem(facts) : engines_problem(engines);
    if (!problem.empty()) {
        say(said, "not run: " + problem);
        // Mend lines follow only a load problem; an engines problem is printed alone.
        if (engines_problem(engines) != problem) {
            say_mend(facts, ask, said);
            say(said, "  (--gau FILE runs a module the aircraft itself does not load)");
        }
        return 1;
    }

    // When the engines are not stated, o->engines is left as it was and only the words are set.
    if (!engines.stated) {
        o->engines_said = "engines not stated; the bench assumes four";
    } else if (engines.type == EngineType::not_given) {
        o->engines = engines.count;
        o->engines_said = std::to_string(engines.count) +
                          " engines of a kind not stated: if piston, " +
                          ctrl_e_order(engines.count);
    } else {
        o->engines = engines.count;
        o->engines_said = piston_engines_words(engines.count);
    }
    say(said, "engines: " + o->engines_said);

    const ModuleFacts& module = facts.module;
#ifdef _WIN32
    // Under Windows runs is empty, so the module line below drops "the simulator would load" and
    // the native note.
    const std::string runs = "";
#else
    const std::string runs = "; this native bench runs the module linked into it";
#endif
    if (!ask.gau.empty()) {
        o->module_path = ask.gau;
        // Describes what the aircraft would load in place of the --gau module, or why it would
        // load nothing.
        const std::string loads =
            module.found == ModuleFound::read && module.not_module.empty() &&
                    facts.line.state == GaugeLine::read
                ? "it loads " + shown(module.path)
                : "the simulator would load no engine_start there: " + load_problem(facts);
        say(said, "module: " + ask.gau + " (--gau), which the aircraft itself does not load (" +
                      loads + ")" + runs);
    } else {
        o->module_path = shown(module.path);
        say(said, std::string("module: ") + (runs.empty() ? "" : "the simulator would load ") +
                      shown(module.path) + ", version " +
                      (module.version.empty() ? "unknown (no version resource)" : module.version) +
                      ", as the simulator finds it" + runs);
    }
    // Said only when a simulator folder was found but no FSUIPC in its modules folder.
    if (!facts.simulator.folder.empty() && facts.simulator.fsuipc.empty()) {
        say(said, "FSUIPC: none in " + shown(facts.simulator.modules) +
                      ": in the simulator Ctrl+E would do nothing until it is installed; the "
                      "bench runs its own stand-in FSUIPC anyway");
    }
    // -1 tells the caller to go on with the run.
    return -1;
}

bool dropped_on(int argc, const char* const* argv) {
    if (argc != 2) {
        return false;
    }
    const std::string arg = argv[1];
    // Empty arguments, options starting with '-', "/?" and paths that are not an existing file or
    // folder all answer false.
    return !arg.empty() && arg[0] != '-' && arg != "/?" &&
           file_kind(path_from_utf8(arg)) != FileKind::none;
}
