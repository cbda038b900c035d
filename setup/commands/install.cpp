#include "setup/commands/install.h"

#include "setup/commands/backups.h"
#include "aircraft/module_version.h"
#include "aircraft/names.h"

namespace {

bool not_html(const Place& place, const LoadedPanel& panel) {
    return !html_gauges_only(panel.text) ||
           refuse(place, RefusalKind::html_only,
                  Words() << place.target().cfg
                          << " holds only htmlgaugeNN lines: the panel is made for a simulator "
                             "that loads no .gau module, and engine_start cannot load there");
}

// Whether a module of version `there` is newer than the one to install, and the user neither named
// the one to install (--gau) nor asked for the older one (--replace-newer). Versions compare as
// four numbers; the same version with other bytes is not newer.
bool newer_than_installed(const Place& place, const std::string& there) {
    return !there.empty() && compare_versions(there, place.outcome->versions.to_install) > 0 &&
           (place.options.gau.empty() || place.options.gau_shipped) && !place.options.replace_newer;
}

// A newer module of ours in the simulator's Gauges folder, which the one installed in the panel
// folder would be loaded in place of: refused as an older one over a newer one is.
bool not_over_newer_in_gauges(const Place& place, const FilePath& simulator,
                              const FilePath& source) {
    const FilePath gauges = find_child(simulator, "Gauges", FileKind::folder);
    const FilePath there =
        gauges.empty() ? FilePath() : find_child(gauges, module_name, FileKind::file);
    std::string bytes, error;
    if (there.empty() || !read_module(there, &bytes, &error) || !not_the_module(bytes).empty() ||
        !newer_than_installed(place, module_version(bytes))) {
        return true;
    }
    return refuse(place, RefusalKind::newer_module,
                  Words() << there << " in the simulator's Gauges folder is version "
                          << module_version(bytes) << ", newer than " << source << " (version "
                          << place.outcome->versions.to_install
                          << "), the one to install, and the simulator would load the one in the "
                             "panel folder in its place",
                  Words() << " (the newer one stays in the Gauges folder, no longer loaded)",
                  {there, source});
}

// The module's steps: copied in, or another engine_start.gau kept and replaced; the plan is
// refused when the one there cannot be read (nothing of it could be kept).
void plan_module(const Place& place, const FilePath& source, const std::string& bytes) {
    PanelOutcome& outcome = *place.outcome;
    const FilePath folder = place.target().folder;
    const FilePath existing = find_child(folder, module_name, FileKind::file);
    const FilePath target = existing.empty() ? folder / std::string(module_name) : existing;
    if (existing.empty()) {
        add_step(&outcome.plan, StepKind::copy, StepRole::module_in, target, bytes, false, "")
            .source = source;
        return;
    }
    std::string old, error;
    if (!read_module(existing, &old, &error)) {
        refuse(place, RefusalKind::module_unreadable,
               error + "; the engine_start.gau there is kept as it is");
        return;
    }
    outcome.versions.there = module_version(old);
    if (old == bytes) {
        outcome.notes.push_back({NoteKind::module_same, {target}, ""});
        return;
    }
    // An older module goes over a newer one only when the user names it (--gau) or says so; a
    // file that is not the module has no version to compare: it is kept as a backup and replaced.
    const ModuleVersions& versions = outcome.versions;
    if (not_the_module(old).empty() && newer_than_installed(place, versions.there)) {
        refuse(place, RefusalKind::newer_module,
               Words() << target << " is version " << versions.there << ", newer than " << source
                       << " (version " << versions.to_install << "), the one to install",
               Words() << " (the newer one is kept as a backup first)", {target, source});
        return;
    }
    keep_backup(&outcome.plan, StepRole::module_backup, StepRole::module_backup, target,
                target.filename().u8string(), old, nullptr);
    add_step(&outcome.plan, StepKind::replace, StepRole::module_in, target, bytes, true, old)
        .source = source;
}

// Why a window refuses a new gauge line, or none.
bool window_takes_line(const Place& place, const LoadedPanel& panel, const InstallPlan& edit,
                       const std::string& window) {
    const FilePath& cfg = place.target().cfg;
    // The windows offered: only those the simulator opens, as --window takes them.
    std::string list;
    bool is_window = false;
    for (const std::string& name : panel_windows(panel.text)) {
        if (unlisted_reason(panel.text, name).empty()) {
            list += (list.empty() ? "" : ", ") + in_section(name);
        }
        is_window = is_window || same_name(name, window);
    }
    list = "; the windows the simulator reads in it: " + (list.empty() ? "none" : list);
    if (edit.result == InstallPlan::Result::no_section) {
        return refuse(place, RefusalKind::no_window,
                      Words() << "no " << in_section(window) << " in " << cfg << list);
    }
    if (!is_window) {
        return refuse(place, RefusalKind::not_a_window,
                      Words() << in_section(edit.section) << " holds no gauges the simulator reads"
                              << list);
    }
    if (edit.result != InstallPlan::Result::added) {
        return refuse(place, RefusalKind::numbering,
                      Words() << in_section(edit.section) << " in " << cfg
                              << " is not numbered as the simulator reads it: "
                              << unread_reason(panel.text, *find_section(panel.text, window), -1)
                              << "; a line added there might not load, or load gauges that never "
                                 "showed, so put the numbering right by hand first");
    }
    const std::string unlisted = unlisted_reason(panel.text, edit.section);
    return unlisted.empty() ||
           refuse(place, RefusalKind::window_not_read,
                  Words() << in_section(edit.section) << " in " << cfg
                          << " is not read: " << unlisted
                          << "; a gauge line there would never load: list the window in "
                             "[Window Titles] first");
}

} // namespace

void install_panel(const Place& place) {
    PanelOutcome& outcome = *place.outcome;
    const PanelTarget& target = place.target();
    LoadedPanel panel;
    std::string why;
    if (!load_to_change(place, &panel) || !not_aliased(place, panel) || !not_shared(place) ||
        !not_html(place, panel)) {
        return;
    }
    const FilePath simulator = simulator_of(place.options, place.choice, &why);
    if (simulator.empty()) {
        refuse(place, RefusalKind::no_simulator, why, {}, {place.choice.aircraft});
        return;
    }
    const FilePath source = shipped_gau(place.options);
    std::string gau;
    if (!read_module(source, &gau, &why)) {
        refuse(place, RefusalKind::nothing_to_install, "no engine_start.gau to install: " + why);
        return;
    }
    if (const std::string bad = not_the_module(gau); !bad.empty()) {
        refuse(place, RefusalKind::not_the_module,
               Words() << source << " is not engine_start.gau: " << bad);
        return;
    }
    outcome.versions.to_install = module_version(gau);
    if (find_child(target.folder, module_name, FileKind::file).empty() &&
        !not_over_newer_in_gauges(place, simulator, source)) {
        return;
    }

    ChangePlan& plan = outcome.plan;
    const PanelSection* section = nullptr;
    const GaugeEntry* gauge = nullptr;
    if (find_ours(panel.text, &section, &gauge)) {
        outcome.installed = true;
        const std::string line = describe_line(panel.text, *section, *gauge, target.cfg);
        if (const std::string reason = unread_reason(panel.text, *section, gauge->number);
            !reason.empty()) {
            refuse(place, RefusalKind::line_not_read,
                   "already installed: " + line + ", but the simulator will not read it: " +
                       reason + "; put that right by hand (or remove, then install)");
            return;
        }
        outcome.notes.push_back({NoteKind::already_installed, {target.cfg}, line});
        plan_module(place, source, gau);
    } else {
        const std::string window = place.options.window.empty() ? "Window00" : place.options.window;
        const InstallPlan edit = plan_install(panel.text, window);
        if (!window_takes_line(place, panel, edit, window)) {
            return;
        }
        keep_backup(&plan, StepRole::panel_backup_first, StepRole::panel_backup_later, target.cfg,
                    panel_backup_name(target), panel.bytes, nullptr);
        // The .gau goes in before the line that loads it.
        plan_module(place, source, gau);
        add_step(&plan, StepKind::write, StepRole::panel_edit, target.cfg, edit.text, true,
                 panel.bytes)
            .edits.push_back(
                {PanelEdit::add, line_number(edit.line), edit.section, edit.text_line});
    }
    if (find_fsuipc(simulator).empty()) {
        plan.notes_after.push_back({NoteKind::no_fsuipc, {simulator}, ""});
    }
    run(place);
}
