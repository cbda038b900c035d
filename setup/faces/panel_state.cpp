/*
 * Puts gathered check facts into the offer's words for one panel folder: whether our gauge line is
 * there, why that cannot be told, what keeps it from being ready, its engines, and how the
 * engine_start.gau there compares with the one beside engine_setup. The other_module and newer
 * flags it sets steer make_offer's choice of install button.
 */
#include "setup/faces/panel_state.h"

#include "aircraft/command_reads.h"
#include "aircraft/module_version.h"
#include "setup/commands/check.h"

namespace {

std::string version_of(const std::string& version) {
    return version.empty() ? "of no stated version" : "version " + version;
}

std::string fsuipc_missing(const CheckFacts& facts) {
    // Only the simulator folder's last name with Modules is shown, not its full path.
    const FilePath modules = facts.simulator.folder.filename() / "Modules";
    return "FSUIPC is missing: put it in the simulator's " + shown(modules) +
           " folder (engine_setup does not install it); without it, Ctrl+E starts nothing";
}

} // namespace

std::vector<std::string> not_ready(const CheckFacts& facts) {
    std::vector<std::string> lines;
    if (const std::string problem = load_problem(facts); !problem.empty()) {
        lines.push_back(problem);
    }
    // FSUIPC is reported missing only when a simulator folder was found.
    if (!facts.simulator.folder.empty() && facts.simulator.fsuipc.empty()) {
        lines.push_back(fsuipc_missing(facts));
    }
    return lines;
}

PanelState panel_state(const CheckFacts& facts, const DialogPlace& place) {
    PanelState state;
    // A gauge line counts as installed whether the simulator reads it or not.
    state.installed =
        facts.line.state == GaugeLine::read || facts.line.state == GaugeLine::not_read;
    // Branch order matters: an unreadable line of ours first, then an unreadable file, then not
    // installed; the first not-ready line goes in the main sentence, the rest follow as "Also:".
    if (facts.asked.ours_unread) {
        state.said = "engine_start's gauge line is in the panel.cfg, but engine_setup cannot read "
                     "the file as the simulator does, so it cannot tell whether it loads.\n";
    } else if (!facts.asked.read) {
        state.said = "engine_setup cannot read the panel.cfg, so it cannot tell whether "
                     "engine_start is installed.\n";
    } else if (!state.installed) {
        state.said = "engine_start is not installed.\n";
    } else {
        const std::vector<std::string> lines = not_ready(facts);
        state.said = lines.empty()
                         ? "engine_start is installed, and ready.\n"
                         : "engine_start is installed, but not ready: " + lines[0] + ".\n";
        for (std::size_t i = 1; i < lines.size(); ++i) {
            state.said += "Also: " + lines[i] + ".\n";
        }
    }
    if (facts.asked.read && !facts.aircraft.files.cfg.empty()) {
        state.said += "Engines: " +
                      engines_words(facts.aircraft.files,
                                    [&](const FilePath& path) { return place.path(path); }) +
                      ".\n";
    }
    const ModuleFacts& module = facts.module;
    // Module lines are said only for a module file that was read.
    if (module.found != ModuleFound::read) {
        return state;
    }
    // A file that is not the module is mentioned only when the gauge is not installed; either way
    // nothing more is said of it.
    if (!module.not_module.empty()) {
        if (!state.installed) {
            state.said += "The engine_start.gau in " + place.path(module.path.parent_path()) +
                          " is not the module: " + module.not_module + ".\n";
        }
        return state;
    }
    if (module.shipped != Shipped::other) {
        return state;
    }
    std::string bytes, error;
    const std::string shipped =
        read_module(module.shipped_path, &bytes, &error) ? module_version(bytes) : "";
    state.other_module = true;
    // newer needs a stated version of the module there, ranked above the shipped one by
    // compare_versions.
    state.newer = !module.version.empty() && compare_versions(module.version, shipped) > 0;
    state.said += "The engine_start.gau there is " + version_of(module.version) +
                  ", not the one beside engine_setup (" + version_of(shipped) + ")" +
                  (state.newer ? ": it is newer. Keep it, unless you mean to go back to the "
                                 "older one.\n"
                               : ".\n");
    return state;
}
