/*
 * Turns CheckFacts, gathered before it is called, into check's output and exit code. word_check
 * says, a line each, the panel.cfg, its panel folder, any alias, links, the gauge line, the
 * module, the engines and the simulator with FSUIPC, and ends with say_verdict's line. When the
 * asked panel, or the one its alias names, cannot be judged, it goes straight to the verdict.
 * check_code gives the same code without output, and word_unchosen answers when no panel.cfg was
 * chosen.
 */
#include "setup/commands/check.h"

#include "aircraft/command_reads.h"
#include "aircraft/names.h"

namespace {

// One line of check's output.
void say(std::string* out, const std::string& line) {
    *out += line;
    *out += '\n';
}

// Whether the aircraft's variations use the panel folder, and which they use.
void say_panel_folder(const CheckFacts& facts, const PanelTarget& asked, std::string* out) {
    const AircraftFacts& aircraft = facts.aircraft;
    const AircraftFiles& files = aircraft.files;
    // The cases are tried in order: no aircraft.cfg, an aircraft.cfg with a problem, a panel
    // folder no variation uses, and only then the variations that use it.
    if (files.cfg.empty()) {
        say(out, "panel folder: " + shown(aircraft.folder) +
                     " holds no aircraft.cfg to say which panel folders its variations use");
        return;
    }
    if (!files.problem.empty()) {
        say(out,
            "panel folder: which panel folders the variations use is not known: " + files.problem);
        return;
    }
    // name is the panel folder's last part, compared with the panel= values the variations use.
    const std::string name = asked.folder.filename().u8string();
    if (!aircraft.folder_used) {
        say(out, "panel folder: no variation in " + shown(files.cfg) + " uses " + name + "; " +
                     (aircraft.used.empty() ? "it has no variations ([fltsim.N] sections)"
                                            : "they use: " + key_list(aircraft.used) +
                                                  " (panel= in their [fltsim.N] sections)") +
                     ". The simulator never loads a panel folder no variation uses: give "
                     "engine_setup the "
                     "aircraft folder, or choose one of those with --panel NAME");
        return;
    }
    std::vector<std::string> users;
    // Each variation whose panel= matches the folder's name in the same_name sense is listed by
    // section, with its title when it has one.
    for (const Variation& variation : files.variations) {
        if (same_name(variation.panel, name)) {
            users.push_back(in_section(variation.section) +
                            (variation.title.empty() ? "" : " " + variation.title));
        }
    }
    say(out, "panel folder: " + name + ", used by " + key_list(users) + " in " + shown(files.cfg));
}

// A panel.cfg or panel folder shared with other names: what a change would do, and what to do.
void say_links(const LinkFacts& links, const PanelTarget& target, std::string* out) {
    // A link is said in place of the name count, which matters only above 1. The folder link is
    // said on its own, so both kinds of line can appear.
    if (links.cfg_link) {
        say(out, "panel.cfg: " + shown(target.cfg) +
                     " is a link to another file: a change here would change that file for "
                     "everything that uses it, or replace the link with a plain file. Run "
                     "engine_setup on the aircraft that holds the file it links to, or replace "
                     "the link with a copy of that file");
    } else if (links.cfg_names > 1) {
        say(out, "panel.cfg: " + shown(target.cfg) + " is shared with another file: it has " +
                     std::to_string(links.cfg_names) +
                     " names (hard links), and a change here would leave the others with the old "
                     "text. Give this aircraft a panel.cfg of its own (copy it, delete it, and "
                     "give the copy its name), then run engine_setup again");
    }
    if (links.folder_link) {
        say(out, "panel folder: " + shown(target.folder) +
                     " is a link (or junction) to a folder shared with another place: a change "
                     "here would change it there too. Run engine_setup on the folder it links "
                     "to, or replace the link with a copy of that folder");
    }
}

// The engine_start.gau the simulator finds, and what it is.
void say_module(const CheckFacts& facts, const PanelTarget& target, std::string* out) {
    const ModuleFacts& module = facts.module;
    const SimulatorFacts& simulator = facts.simulator;
    switch (module.found) {
    case ModuleFound::nowhere:
        // The tail depends on what is known of the simulator: its Gauges folder when found, else a
        // note that its folder has none, else nothing.
        say(out, "module: no engine_start.gau in " + shown(target.folder) +
                     (!simulator.gauges.empty() ? " nor in " + shown(simulator.gauges)
                      : simulator.folder.empty()
                          ? ""
                          : ", and " + shown(simulator.folder) + " has no Gauges folder"));
        return;
    case ModuleFound::unreadable:
        say(out, "module: " + module.problem);
        return;
    case ModuleFound::read:
        break;
    }
    if (!module.not_module.empty()) {
        // here picks the advice: a wrong file in the panel folder itself, or one the simulator
        // finds elsewhere.
        const bool here = module.path.parent_path() == target.folder;
        say(out, "module: " + shown(module.path) +
                     " is not engine_start.gau: " + module.not_module +
                     "; the simulator finds it first and cannot load the " + "gauge from it (" +
                     (here ? "engine_setup install replaces it, keeping it as a backup"
                           : "engine_setup install puts the module in the panel folder, where "
                             "the simulator looks first") +
                     ")");
        return;
    }
    // Three outcomes of comparing with the module beside engine_setup: none there, the same, or
    // different, which names the shipped path.
    const std::string same =
        module.shipped == Shipped::missing
            ? "no engine_start.gau beside engine_setup to compare it with"
        : module.shipped == Shipped::same
            ? "the one shipped with engine_setup"
            : "not the one shipped with engine_setup (" + shown(module.shipped_path) + ")";
    say(out, "module: " + shown(module.path) + ", version " +
                 (module.version.empty() ? "unknown (no version resource)" : module.version) +
                 ", " + same);
}

} // namespace

std::string engines_words(const AircraftFiles& files, const ShowPath& show) {
    const EngineData& engines = files.engines;
    // The reason the engines are not stated is chosen in order: no aircraft.cfg, an unreadable
    // one, then no [GeneralEngineData], with engines_unread added when set.
    if (!engines.stated) {
        return "not stated (" +
               (files.cfg.empty() ? "no aircraft.cfg"
                : !files.problem.empty()
                    ? "aircraft.cfg cannot be read"
                    : "no [GeneralEngineData] in " + show(files.cfg) +
                          (files.engines_unread.empty() ? " nor in an engines.cfg beside it"
                                                        : ", and " + files.engines_unread)) +
               "): engine_start starts up to four piston engines, the ones the simulator reports";
    }
    const std::string where = "[GeneralEngineData], line " +
                              std::to_string(line_number(engines.line)) + " of " +
                              show(files.engines_cfg);
    const std::string count =
        std::to_string(engines.count) + (engines.count == 1 ? " engine" : " engines");
    // A problem in the engine data is said first, with engine_type= only when it was given.
    if (const std::string problem = engines_problem(engines); !problem.empty()) {
        return problem + " (" +
               (engines.type == EngineType::not_given
                    ? ""
                    : "engine_type=" + engines.type_value + " and ") +
               std::to_string(engines.count) + " Engine.N lines in " + where + ")";
    }
    // With no engine_type=, the count is given and the start order is said as if the engines were
    // piston.
    if (engines.type == EngineType::not_given) {
        return count + " of a kind not stated (no engine_type= in " + where + "): if piston, " +
               ctrl_e_order(engines.count);
    }
    return piston_engines_words(engines.count) + " (" + where + ")";
}

namespace {

// The aircraft's engines, where it states them, and the order Ctrl+E starts them in.
void say_engines(const AircraftFiles& files, std::string* out) {
    // The lambda shows each path with shown, the same form as the rest of check's output.
    say(out, "engines: " + engines_words(files, [](const FilePath& path) { return shown(path); }));
}

int say_verdict(const CheckFacts& facts, std::string* out) {
    // A load problem is reported ahead of FSUIPC; a missing FSUIPC becomes the verdict's reason
    // only when nothing stops the load.
    std::string problem = load_problem(facts);
    if (problem.empty() && facts.simulator.fsuipc.empty()) {
        problem = "FSUIPC is missing";
    }
    if (problem.empty()) {
        say(out, "verdict: ready: the simulator will load engine_start and FSUIPC is there");
        return setup_done;
    }
    say(out, "verdict: not ready: " + problem);
    return setup_not_done;
}

} // namespace

int word_check(const CheckFacts& facts, SetupFindings* findings, std::string* out) {
    const CheckedPanel& asked = facts.asked;
    say(out, "panel.cfg: " + shown(asked.where.cfg));
    say_panel_folder(facts, asked.where, out);
    // An unread panel leaves nothing more to judge, so the verdict follows its problem at once.
    if (!asked.read) {
        say(out, asked.problem);
        return say_verdict(facts, out);
    }
    const CheckedPanel& aliased = facts.aliased;
    if (!asked.alias.empty()) {
        const std::string whose =
            "borrows the panel of " + asked.alias + " (alias= in its [fltsim] section)";
        // With no panel.cfg in the aliased folder, nothing of the loaded panel can be judged, so
        // the verdict follows.
        if (aliased.where.cfg.empty()) {
            say(out, "panel.cfg: " + whose + ", but " + shown(aliased.where.folder) +
                         " holds no panel.cfg");
            return say_verdict(facts, out);
        }
        say(out, "panel.cfg: " + whose + ": the simulator loads " + shown(aliased.where.cfg) +
                     ", that aircraft's, judged here; install and remove go to that aircraft");
        // The aliased panel is judged only when it can be read and has no alias= of its own; a
        // second alias is not followed.
        if (!aliased.read || !aliased.alias.empty()) {
            if (!aliased.read) {
                say(out, aliased.problem);
            }
            return say_verdict(facts, out);
        }
    }
    // From here on the target is the panel the simulator loads, which is the aliased aircraft's
    // when there is an alias.
    const PanelTarget& target = asked.alias.empty() ? asked.where : aliased.where;

    say_links(facts.links, target, out);

    const GaugeLineFacts& line = facts.line;
    // Both read and not_read mean a line of ours exists, so both set installed; html_only and none
    // leave it as it was.
    switch (line.state) {
    case GaugeLine::html_only:
        say(out, "gauge line: none: the panel holds only htmlgaugeNN lines, made for a simulator "
                 "that loads no .gau module; engine_start cannot load there");
        break;
    case GaugeLine::read:
        findings->installed = true;
        say(out, "gauge line: " + line.where + ": the simulator reads it");
        break;
    case GaugeLine::not_read:
        findings->installed = true;
        say(out, "gauge line: " + line.where + ": the simulator will not read it: " + line.unread);
        break;
    case GaugeLine::none:
        say(out, "gauge line: none in " + shown(target.cfg) + " (engine_setup install adds it)");
        break;
    }

    say_module(facts, target, out);
    say_engines(facts.aircraft.files, out);

    const SimulatorFacts& simulator = facts.simulator;
    // Without a simulator folder there is no Modules folder to look in, so FSUIPC gets no line of
    // its own; otherwise each FSUIPC dll found is said.
    if (simulator.folder.empty()) {
        say(out, "simulator: not found: " + simulator.missing);
    } else {
        say(out, "simulator: " + shown(simulator.folder));
        if (simulator.fsuipc.empty()) {
            say(out, "FSUIPC: not found (no FSUIPC*.dll in " + shown(simulator.modules) +
                         "): the module gives up after six attempts to reach it, and Ctrl+E "
                         "starts nothing");
        } else {
            for (const FilePath& dll : simulator.fsuipc) {
                say(out, "FSUIPC: " + shown(dll));
            }
        }
    }
    return say_verdict(facts, out);
}

int check_code(const CheckFacts& facts) {
    // The same rule as say_verdict: setup_done only with no load problem and at least one FSUIPC
    // dll.
    return load_problem(facts).empty() && !facts.simulator.fsuipc.empty() ? setup_done
                                                                          : setup_not_done;
}

int word_unchosen(const AircraftFiles& files, std::string* out) {
    // Engines are said only when an aircraft.cfg exists, and the verdict gives an engine problem
    // in preference to the missing panel choice.
    if (!files.cfg.empty()) {
        say_engines(files, out);
    }
    const std::string engines = engines_problem(files.engines);
    say(out, "verdict: not ready: " + (engines.empty() ? "no panel.cfg chosen" : engines));
    return setup_not_done;
}
