#include "setup/check.h"

#include "setup/command_reads.h"
#include "setup/module_version.h"

namespace {

// Reads the panel.cfg of `where` for check; false when it cannot be read.
bool read_checked(const PanelTarget& where, CheckedPanel* checked, LoadedPanel* panel) {
    checked->where = where;
    checked->read = load_panel(where, panel, &checked->problem);
    checked->alias = panel->alias;
    return checked->read;
}

GaugeLineFacts gauge_line_of(const LoadedPanel& panel, const SetupPath& cfg) {
    GaugeLineFacts line;
    const PanelSection* section = nullptr;
    const GaugeEntry* gauge = nullptr;
    if (html_gauges_only(panel.text)) {
        line.state = GaugeLine::html_only;
    } else if (find_ours(panel.text, &section, &gauge)) {
        line.where = describe_line(panel.text, *section, *gauge, cfg);
        line.unread = unread_reason(panel.text, *section, gauge->number);
        line.state = line.unread.empty() ? GaugeLine::read : GaugeLine::not_read;
    }
    return line;
}

SimulatorFacts simulator_facts(const SetupOptions& options, const PanelChoice& choice) {
    SimulatorFacts simulator;
    simulator.folder = simulator_of(options, choice, &simulator.missing);
    if (!simulator.folder.empty()) {
        simulator.gauges = find_child(simulator.folder, "Gauges", FileKind::folder);
        simulator.modules = find_child(simulator.folder, "Modules", FileKind::folder);
        simulator.fsuipc = find_fsuipc(simulator.folder);
    }
    return simulator;
}

ModuleFacts module_facts(const SetupOptions& options, const SetupPath& panel_folder,
                         const SetupPath& gauges) {
    ModuleFacts module;
    module.path = find_child(panel_folder, module_name, FileKind::file);
    if (module.path.empty() && !gauges.empty()) {
        module.path = find_child(gauges, module_name, FileKind::file);
    }
    if (module.path.empty()) {
        return module;
    }
    std::string bytes, shipped, error;
    if (!read_module(module.path, &bytes, &module.problem)) {
        module.found = ModuleFound::unreadable;
        return module;
    }
    module.found = ModuleFound::read;
    module.version = module_version(bytes);
    module.shipped_path = shipped_gau(options);
    module.shipped = !read_module(module.shipped_path, &shipped, &error) ? Shipped::missing
                     : shipped == bytes                                  ? Shipped::same
                                                                         : Shipped::other;
    return module;
}

} // namespace

CheckFacts gather_check(const SetupOptions& options, const PanelChoice& choice,
                        const PanelTarget& target) {
    CheckFacts facts;
    LoadedPanel panel;
    if (!read_checked(target, &facts.asked, &panel)) {
        return facts;
    }
    const CheckedPanel* judged = &facts.asked;
    if (!facts.asked.alias.empty()) {
        // The simulator loads the panel the alias names: that one is judged.
        const PanelTarget aliased = find_alias_panel(choice.aircraft, facts.asked.alias);
        facts.aliased.where = aliased;
        panel = LoadedPanel();
        if (aliased.cfg.empty() || !read_checked(aliased, &facts.aliased, &panel) ||
            !facts.aliased.alias.empty()) {
            return facts;
        }
        judged = &facts.aliased;
    }
    facts.line = gauge_line_of(panel, judged->where.cfg);
    facts.simulator = simulator_facts(options, choice);
    facts.module = module_facts(options, judged->where.folder, facts.simulator.gauges);
    return facts;
}

int word_check(const CheckFacts& facts, SetupFindings* findings, std::string* out) {
    const CheckedPanel& asked = facts.asked;
    say(out, "panel.cfg: " + shown(asked.where.cfg));
    if (!asked.read) {
        say(out, asked.problem);
        say(out, "verdict: not ready: the panel.cfg cannot be read");
        return setup_not_done;
    }
    const CheckedPanel& aliased = facts.aliased;
    if (!asked.alias.empty()) {
        const std::string whose =
            "borrows the panel of " + asked.alias + " (alias= in its [fltsim] section)";
        if (aliased.where.cfg.empty()) {
            say(out, "panel.cfg: " + whose + ", but " + shown(aliased.where.folder) +
                         " holds no panel.cfg");
            say(out, "verdict: not ready: the panel the alias names is not there");
            return setup_not_done;
        }
        say(out, "panel.cfg: " + whose + ": the simulator loads " + shown(aliased.where.cfg) +
                     ", that aircraft's, judged here; install and remove go to that aircraft");
        if (!aliased.read || !aliased.alias.empty()) {
            if (!aliased.read) {
                say(out, aliased.problem);
            }
            say(out, "verdict: not ready: the borrowed panel cannot be read, or borrows another");
            return setup_not_done;
        }
    }
    const PanelTarget& target = asked.alias.empty() ? asked.where : aliased.where;

    // The first thing that keeps the gauge from loading.
    std::string problem;
    auto not_ready = [&](const std::string& why) {
        if (problem.empty()) {
            problem = why;
        }
    };
    const GaugeLineFacts& line = facts.line;
    switch (line.state) {
    case GaugeLine::html_only:
        say(out, "gauge line: none: the panel holds only htmlgaugeNN lines, made for a simulator "
                 "that loads no .gau module; engine_start cannot load there");
        not_ready("the panel is made for a simulator that loads no .gau");
        break;
    case GaugeLine::read:
        findings->installed = true;
        say(out, "gauge line: " + line.where + ": the simulator reads it");
        break;
    case GaugeLine::not_read:
        findings->installed = true;
        say(out, "gauge line: " + line.where + ": the simulator will not read it: " + line.unread);
        not_ready("the gauge line is not read");
        break;
    case GaugeLine::none:
        say(out, "gauge line: none in " + shown(target.cfg) + " (engine_setup install adds it)");
        not_ready("the gauge is not installed");
        break;
    }

    const ModuleFacts& module = facts.module;
    const SimulatorFacts& simulator = facts.simulator;
    switch (module.found) {
    case ModuleFound::nowhere:
        say(out, "module: no engine_start.gau in " + shown(target.folder) +
                     (!simulator.gauges.empty() ? " nor in " + shown(simulator.gauges)
                      : simulator.folder.empty()
                          ? ""
                          : ", and " + shown(simulator.folder) + " has no Gauges folder"));
        not_ready("the simulator finds no engine_start.gau");
        break;
    case ModuleFound::unreadable:
        say(out, "module: " + module.problem);
        not_ready("engine_start.gau cannot be read");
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
        not_ready("the simulator's folder is not found");
    } else {
        say(out, "simulator: " + shown(simulator.folder));
        if (simulator.fsuipc.empty()) {
            say(out, "FSUIPC: not found (no FSUIPC*.dll in " + shown(simulator.modules) +
                         "): the module gives up after six attempts to reach it, and Ctrl+E "
                         "starts nothing");
            not_ready("FSUIPC is missing");
        } else {
            for (const SetupPath& dll : simulator.fsuipc) {
                say(out, "FSUIPC: " + shown(dll));
            }
        }
    }
    if (problem.empty()) {
        say(out, "verdict: ready: the simulator will load engine_start and FSUIPC is there");
        return setup_done;
    }
    say(out, "verdict: not ready: " + problem);
    return setup_not_done;
}

int check_panel(const SetupOptions& options, const PanelChoice& choice, const PanelTarget& target,
                SetupFindings* findings, std::string* out) {
    return word_check(gather_check(options, choice, target), findings, out);
}
