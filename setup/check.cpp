/*
 * Gathers what check needs for one panel and then words it. gather_check reads the panel.cfg asked
 * for and follows an alias= to the panel the simulator really loads. Only when that panel reads
 * does it gather the gauge line, the simulator's folder and the module. word_check turns those
 * facts into lines and a verdict. load_problem gives the first reason the gauge would not load,
 * and both the verdict and gauge_will_load rest on it.
 */
#include "setup/check.h"

#include "setup/command_reads.h"
#include "setup/module_version.h"

namespace {

// Reads the panel.cfg of `where` for check; false when it cannot be read.
bool read_checked(const PanelTarget& where, CheckedPanel* checked, LoadedPanel* panel,
                  const PlannedFiles& planned) {
    // where is kept even when the read fails, so word_check can still name the file.
    checked->where = where;
    checked->read = load_panel(where, panel, &checked->problem, planned);
    checked->alias = panel->alias;
    return checked->read;
}

GaugeLineFacts gauge_line_of(const LoadedPanel& panel, const SetupPath& cfg) {
    GaugeLineFacts line;
    const PanelSection* section = nullptr;
    const GaugeEntry* gauge = nullptr;
    // The html-only case is tested before looking for our line, so such a panel never reports one;
    // with neither, the state stays as GaugeLineFacts starts it.
    if (html_gauges_only(panel.text)) {
        line.state = GaugeLine::html_only;
    } else if (find_ours(panel.text, &section, &gauge)) {
        line.where = describe_line(panel.text, *section, *gauge, cfg);
        // An empty unread reason means the simulator reads the line; any reason makes it not_read,
        // and word_check shows that reason.
        line.unread = unread_reason(panel.text, *section, gauge->number);
        line.state = line.unread.empty() ? GaugeLine::read : GaugeLine::not_read;
    }
    return line;
}

SimulatorFacts simulator_facts(const SetupOptions& options, const PanelChoice& choice) {
    SimulatorFacts simulator;
    // When the folder cannot be found, the reason goes into missing and the subfolders and the
    // FSUIPC list stay empty.
    simulator.folder = simulator_of(options, choice, &simulator.missing);
    if (!simulator.folder.empty()) {
        simulator.gauges = find_child(simulator.folder, "Gauges", FileKind::folder);
        simulator.modules = find_child(simulator.folder, "Modules", FileKind::folder);
        simulator.fsuipc = find_fsuipc(simulator.folder);
    }
    return simulator;
}

ModuleFacts module_facts(const SetupOptions& options, const SetupPath& panel_folder,
                         const SetupPath& gauges, const PlannedFiles& planned) {
    ModuleFacts module;
    // The panel folder is searched first, then the simulator's Gauges folder, so a copy beside the
    // panel.cfg is the one judged.
    module.path = find_planned(planned, panel_folder, module_name, FileKind::file);
    if (module.path.empty() && !gauges.empty()) {
        module.path = find_planned(planned, gauges, module_name, FileKind::file);
    }
    if (module.path.empty()) {
        return module;
    }
    std::string bytes, shipped, error;
    // An unreadable module stops here, with no version and no comparison.
    if (!read_module(module.path, &bytes, &module.problem, planned)) {
        module.found = ModuleFound::unreadable;
        return module;
    }
    module.found = ModuleFound::read;
    module.version = module_version(bytes);
    module.shipped_path = shipped_gau(options);
    // Compared byte for byte with the one shipped beside engine_setup; a shipped file that cannot
    // be read counts as missing, and its error is dropped.
    module.shipped = !read_module(module.shipped_path, &shipped, &error) ? Shipped::missing
                     : shipped == bytes                                  ? Shipped::same
                                                                         : Shipped::other;
    return module;
}

} // namespace

CheckFacts gather_check(const SetupOptions& options, const PanelChoice& choice,
                        const PanelTarget& target, const PlannedFiles& planned) {
    CheckFacts facts;
    LoadedPanel panel;
    if (!read_checked(target, &facts.asked, &panel, planned)) {
        return facts;
    }
    // judged points at whichever panel the simulator loads: the one asked for, or the one its
    // alias names.
    const CheckedPanel* judged = &facts.asked;
    if (!facts.asked.alias.empty()) {
        // The simulator loads the panel the alias names: that one is judged.
        const PanelTarget aliased = find_alias_panel(choice.aircraft, facts.asked.alias);
        facts.aliased.where = aliased;
        // Cleared so that nothing of the first panel is left when the aliased one is read into it.
        panel = LoadedPanel();
        // An alias that names no panel, names one that cannot be read, or names one that borrows
        // yet another stops the gathering; the line, simulator and module keep their defaults, and
        // load_problem reports the alias.
        if (aliased.cfg.empty() || !read_checked(aliased, &facts.aliased, &panel, planned) ||
            !facts.aliased.alias.empty()) {
            return facts;
        }
        judged = &facts.aliased;
    }
    facts.line = gauge_line_of(panel, judged->where.cfg);
    facts.simulator = simulator_facts(options, choice);
    facts.module = module_facts(options, judged->where.folder, facts.simulator.gauges, planned);
    return facts;
}

// The checks run in order: panel read, alias, gauge line, module, simulator folder. The empty
// string means none of them stops the gauge loading; FSUIPC is not part of this.
std::string load_problem(const CheckFacts& facts) {
    const CheckedPanel& asked = facts.asked;
    if (!asked.read) {
        return "the panel.cfg cannot be read";
    }
    if (!asked.alias.empty()) {
        if (facts.aliased.where.cfg.empty()) {
            return "the panel the alias names is not there";
        }
        if (!facts.aliased.read || !facts.aliased.alias.empty()) {
            return "the borrowed panel cannot be read, or borrows another";
        }
    }
    switch (facts.line.state) {
    case GaugeLine::html_only:
        return "the panel is made for a simulator that loads no .gau";
    case GaugeLine::not_read:
        return "the gauge line is not read";
    case GaugeLine::none:
        return "the gauge is not installed";
    case GaugeLine::read:
        break;
    }
    switch (facts.module.found) {
    case ModuleFound::nowhere:
        return "the simulator finds no engine_start.gau";
    case ModuleFound::unreadable:
        return "engine_start.gau cannot be read";
    case ModuleFound::read:
        break;
    }
    if (facts.simulator.folder.empty()) {
        return "the simulator's folder is not found";
    }
    return "";
}

bool gauge_will_load(const CheckFacts& facts) {
    return load_problem(facts).empty();
}

// A line counts as ours whether or not the simulator reads it; a module counts only when it is
// byte for byte the shipped one and sits in the judged panel folder, not in the simulator's
// Gauges.
bool nothing_of_ours(const CheckFacts& facts) {
    const bool line =
        facts.line.state == GaugeLine::read || facts.line.state == GaugeLine::not_read;
    const CheckedPanel& judged = facts.asked.alias.empty() ? facts.asked : facts.aliased;
    const bool module = facts.module.found == ModuleFound::read &&
                        facts.module.shipped == Shipped::same &&
                        facts.module.path.parent_path() == judged.where.folder;
    return !line && !module;
}

namespace {

// FSUIPC is looked at only when nothing stops the gauge loading, so the verdict names a single
// problem, the first.
int say_verdict(const CheckFacts& facts, std::string* out) {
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

// Says the panel.cfg, then the alias, gauge line, module, simulator and FSUIPC, each on its own
// line, and ends with the verdict. A panel that cannot be read, or an alias that leads to nothing
// readable, jumps to the verdict early. findings->installed is set for any line of ours.
int word_check(const CheckFacts& facts, SetupFindings* findings, std::string* out) {
    const CheckedPanel& asked = facts.asked;
    say(out, "panel.cfg: " + shown(asked.where.cfg));
    if (!asked.read) {
        say(out, asked.problem);
        return say_verdict(facts, out);
    }
    const CheckedPanel& aliased = facts.aliased;
    if (!asked.alias.empty()) {
        const std::string whose =
            "borrows the panel of " + asked.alias + " (alias= in its [fltsim] section)";
        if (aliased.where.cfg.empty()) {
            say(out, "panel.cfg: " + whose + ", but " + shown(aliased.where.folder) +
                         " holds no panel.cfg");
            return say_verdict(facts, out);
        }
        say(out, "panel.cfg: " + whose + ": the simulator loads " + shown(aliased.where.cfg) +
                     ", that aircraft's, judged here; install and remove go to that aircraft");
        if (!aliased.read || !aliased.alias.empty()) {
            if (!aliased.read) {
                say(out, aliased.problem);
            }
            return say_verdict(facts, out);
        }
    }
    // The lines after this name the aliased aircraft's panel.cfg and folder, since those are what
    // install and remove change.
    const PanelTarget& target = asked.alias.empty() ? asked.where : aliased.where;

    const GaugeLineFacts& line = facts.line;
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

    const ModuleFacts& module = facts.module;
    const SimulatorFacts& simulator = facts.simulator;
    switch (module.found) {
    case ModuleFound::nowhere:
        // When a simulator folder was found but holds no Gauges folder, the line says so; with no
        // simulator folder, it names only the panel folder.
        say(out, "module: no engine_start.gau in " + shown(target.folder) +
                     (!simulator.gauges.empty() ? " nor in " + shown(simulator.gauges)
                      : simulator.folder.empty()
                          ? ""
                          : ", and " + shown(simulator.folder) + " has no Gauges folder"));
        break;
    case ModuleFound::unreadable:
        say(out, "module: " + module.problem);
        break;
    case ModuleFound::read: {
        const std::string same =
            module.shipped == Shipped::missing
                ? "no engine_start.gau beside engine_setup to compare it with"
            : module.shipped == Shipped::same
                ? "the one shipped with engine_setup"
                : "not the one shipped with engine_setup (" + shown(module.shipped_path) + ")";
        say(out, "module: " + shown(module.path) + ", version " +
                     (module.version.empty() ? "unknown (no version resource)" : module.version) +
                     ", " + same);
        break;
    }
    }

    if (simulator.folder.empty()) {
        say(out, "simulator: not found: " + simulator.missing);
    } else {
        say(out, "simulator: " + shown(simulator.folder));
        if (simulator.fsuipc.empty()) {
            say(out, "FSUIPC: not found (no FSUIPC*.dll in " + shown(simulator.modules) +
                         "): the module gives up after six attempts to reach it, and Ctrl+E "
                         "starts nothing");
        } else {
            // Each FSUIPC*.dll found gets a line of its own.
            for (const SetupPath& dll : simulator.fsuipc) {
                say(out, "FSUIPC: " + shown(dll));
            }
        }
    }
    return say_verdict(facts, out);
}

int check_panel(const SetupOptions& options, const PanelChoice& choice, const PanelTarget& target,
                SetupFindings* findings, std::string* out) {
    return word_check(gather_check(options, choice, target), findings, out);
}
