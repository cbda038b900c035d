/*
 * Carries out install and remove on each chosen panel folder, and hands check to check_panel. For
 * each panel, install or remove loads panel.cfg and refuses with a message ending in `unchanged`
 * when a change would be wrong. Otherwise it builds a ChangePlan of backup, copy, replace, write
 * and remove steps. run records those steps in the findings, logs the plan unless it is a dry run,
 * and applies it with run_plan. Backups are found by their numbered names and matched by content,
 * so the same bytes are never kept twice, and no backup is written over.
 */
#include "setup/commands.h"

#include <algorithm>
#include <vector>

#include "setup/change_plan.h"
#include "setup/check.h"
#include "setup/command_line.h"
#include "setup/command_reads.h"
#include "setup/discovery.h"
#include "setup/folder_names.h"
#include "setup/module_version.h"
#include "setup/panel_text.h"

namespace {

// ---- Backups -----------------------------------------------------------------------------------

// The backups of the file `name` in `folder`: name.bak first, then name.2.bak, name.3.bak, ...
// (any case), with their numbers, in order.
std::vector<std::pair<int, SetupPath>> backups_of(const SetupPath& folder,
                                                  const std::string& name) {
    std::vector<std::pair<int, SetupPath>> found;
    std::vector<FolderEntry> entries;
    list_folder(folder, &entries);
    for (const FolderEntry& entry : entries) {
        const std::string& n = entry.name;
        // Skips folders and any name too short to hold `name` plus ".bak", then needs both ends to
        // match in the same_name sense; for name "panel.cfg.engine_start", the entry
        // "panel.cfg.engine_start.3.bak" leaves the middle ".3".
        if (entry.folder || n.size() < name.size() + 4 ||
            !same_name(n.substr(0, name.size()), name) ||
            !same_name(n.substr(n.size() - 4), ".bak")) {
            continue;
        }
        const std::string middle = n.substr(name.size(), n.size() - name.size() - 4);
        // An empty middle is the first backup, number 1. Any other middle stays at 0 and is
        // skipped unless it is a dot and one to four digits, which also keeps std::stoi from
        // overflowing: ".3" gives 3, while ".x", ".12345" and ".0" all give 0.
        int number = middle.empty() ? 1 : 0;
        if (middle.size() >= 2 && middle.size() <= 5 && middle[0] == '.' &&
            std::all_of(middle.begin() + 1, middle.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            number = std::stoi(middle.substr(1));
        }
        if (number >= 1) {
            found.push_back({number, folder / path_from_utf8(n)});
        }
    }
    // Pairs sort by number first, so the highest-numbered backup is last; keep_backup and remove
    // rely on that.
    std::sort(found.begin(), found.end());
    return found;
}

// Keeps `current`, the bytes of `file`, as a new backup before a change, unless a backup holds
// them already, or holds `result` (the change gives back a text kept before: remove after
// install). A backup is never written over.
void keep_backup(ChangePlan* plan, const SetupPath& file, const std::string& backup_name,
                 const std::string& current, const std::string* result,
                 const std::string& what_first, const std::string& what_later) {
    // Each existing backup is read, up to gau_max_bytes; one that fails to read is passed over
    // rather than ending the search.
    const auto backups = backups_of(file.parent_path(), backup_name);
    for (const auto& [number, path] : backups) {
        std::string bytes, error;
        if (read_file(path, gau_max_bytes, &bytes, &error) == ReadResult::ok &&
            (bytes == current || (result != nullptr && bytes == *result))) {
            return;
        }
    }
    // The new backup takes the number after the highest found, not the first gap. With name.bak
    // and name.3.bak present it is name.4.bak; with none it is name.bak, described with
    // what_first.
    const int number = backups.empty() ? 1 : backups.back().first + 1;
    const SetupPath backup =
        file.parent_path() /
        path_from_utf8(backup_name + (number == 1 ? "" : "." + std::to_string(number)) + ".bak");
    const std::string what = number == 1 ? what_first : what_later;
    add_step(plan, StepKind::backup, backup, current, false, "",
             "kept " + what + " as " + shown(backup),
             "would keep " + what + " as " + shown(backup));
}

// For panel.cfg this gives "panel.cfg.engine_start", so its backups are
// panel.cfg.engine_start.bak, panel.cfg.engine_start.2.bak and so on.
std::string panel_backup_name(const PanelTarget& target) {
    return target.cfg.filename().u8string() + ".engine_start";
}

void keep_panel(ChangePlan* plan, const PanelTarget& target, const LoadedPanel& panel,
                const std::string* result) {
    keep_backup(plan, target.cfg, panel_backup_name(target), panel.bytes, result,
                "the original panel.cfg", "panel.cfg as it was before this change");
}

// What the folder holds of backups once the plan is applied, for the user to know.
void name_backups(ChangePlan* plan, const PanelTarget& target, const SetupPath& gau) {
    std::string list;
    // Backups already on disk are listed first, panel.cfg's and then the module's, both looked for
    // in the panel folder. The plan's new backups are not on disk yet, so they come from its
    // backup steps; their fresh numbers keep them apart from the ones already listed.
    for (const auto& [name, folder] : {std::pair{panel_backup_name(target), target.folder},
                                       std::pair{gau.filename().u8string(), target.folder}}) {
        for (const auto& [number, path] : backups_of(folder, name)) {
            list += (list.empty() ? "" : ", ") + shown(path);
        }
    }
    for (const FileStep& step : plan->steps) {
        if (step.kind == StepKind::backup) {
            list += (list.empty() ? "" : ", ") + shown(step.path);
        }
    }
    if (!list.empty()) {
        plan->said_after.push_back("left behind: " + list +
                                   " (the copies engine_setup kept before its changes; delete "
                                   "them when you no longer need them)");
    }
}

// ---- The commands ----------------------------------------------------------------------------

struct Place {
    // A per-panel context: options and choice are references, so a Place must not outlive what
    // run_setup_command passes in, while target is held by value.
    const SetupOptions& options;
    const PanelChoice& choice;
    PanelTarget target;
    // run_setup_command sets this just after the "panel.cfg:" header, so out->substr(said) is only
    // what this panel's command said, for the log.
    std::size_t said = 0; // where the output for this panel folder begins
};

// Loads the panel to change; says why it cannot.
bool load_to_change(const PanelTarget& target, LoadedPanel* panel, std::string* out) {
    std::string why;
    if (load_panel(target, panel, &why)) {
        return true;
    }
    say(out, why);
    return false;
}

// Install and remove change nothing in a panel another aircraft's alias= borrows: they name the
// panel that is loaded.
bool refuse_alias(const Place& place, const LoadedPanel& panel, std::string* out) {
    // A panel with no alias= is not refused. Otherwise the message points the user at the aircraft
    // whose panel is borrowed and names the command that was asked for.
    if (panel.alias.empty()) {
        return false;
    }
    const PanelTarget aliased = find_alias_panel(place.choice.aircraft, panel.alias);
    say(out, shown(place.target.cfg) + " borrows the panel of " + panel.alias +
                 " (alias= in its [fltsim] section): the simulator loads the panel in " +
                 shown(aliased.folder) + "; run engine_setup " +
                 setup_command_info(place.options.command).name + " on that aircraft (" +
                 shown(aliased.folder.parent_path()) + "), and the change will count for both" +
                 unchanged);
    return true;
}

// Only install calls this; remove still takes an engine_start line out of a panel of htmlgaugeNN
// lines.
bool refuse_html(const Place& place, const LoadedPanel& panel, std::string* out) {
    if (!html_gauges_only(panel.text)) {
        return false;
    }
    say(out, shown(place.target.cfg) +
                 " holds only htmlgaugeNN lines: the panel is made for a simulator that loads no "
                 ".gau module, and engine_start cannot load there" +
                 unchanged);
    return true;
}

// The module's steps: copied in, or another engine_start.gau kept and replaced; the plan is
// refused when the one there cannot be read (nothing of it could be kept).
void plan_module(ChangePlan* plan, const SetupPath& source, const std::string& bytes,
                 const SetupPath& folder, std::string* out) {
    // With no engine_start.gau found, the target is the panel folder joined with module_name; with
    // one found, its own path is used, so the steps work on the file as it is named on disk.
    const SetupPath existing = find_child(folder, module_name, FileKind::file);
    const SetupPath target = existing.empty() ? folder / std::string(module_name) : existing;
    const std::string copy = " " + shown(source) + " to " + shown(target);
    if (existing.empty()) {
        add_step(plan, StepKind::copy, target, bytes, false, "", "copied" + copy,
                 "would copy" + copy);
        return;
    }
    std::string old, error;
    // An unreadable module sets the plan's refusal and adds no step, since its bytes could not
    // first be kept as a backup.
    if (!read_module(existing, &old, &error)) {
        plan->refusal = error + "; the engine_start.gau there is kept as it is";
        return;
    }
    if (old == bytes) {
        say(out, shown(target) + " is already the one to install");
        return;
    }
    // The backup step is added before the replace step, so the old bytes are kept before the new
    // ones are written; with result nullptr, only a backup holding the old bytes themselves stops
    // a new one.
    keep_backup(plan, target, target.filename().u8string(), old, nullptr,
                "the other " + shown(target), "the other " + shown(target));
    add_step(plan, StepKind::replace, target, bytes, true, old, "copied" + copy,
             "would copy" + copy);
}

bool run(ChangePlan* plan, const Place& place, SetupFindings* findings, std::string* out) {
    // Every planned step goes into the findings, a dry run's too, before anything runs.
    for (const FileStep& step : plan->steps) {
        findings->changed.push_back({log_change(step.kind), step.path});
    }
    if (!place.options.dry_run) {
        plan_log(plan, setup_command_text(place.options), place.target.folder,
                 out->substr(place.said));
    }
    const bool done = run_plan(plan, place.options.dry_run, out);
    // needs_admin and failures accumulate over all panels. A plan that ends undone with a refusal
    // set counts as refused; only an undone plan without a refusal adds to failures.
    findings->needs_admin = findings->needs_admin || plan->refused_by_windows;
    findings->failures += !done && plan->refusal.empty() ? 1 : 0;
    return done;
}

int install(const Place& place, SetupFindings* findings, std::string* out) {
    const PanelTarget& target = place.target;
    LoadedPanel panel;
    std::string why;
    // Install stops before planning anything when the panel cannot be loaded, borrows another
    // aircraft's panel, or holds only htmlgaugeNN lines; each refusal has already said why.
    if (!load_to_change(target, &panel, out) || refuse_alias(place, panel, out) ||
        refuse_html(place, panel, out)) {
        return setup_not_done;
    }
    // Within install the simulator folder is used only for the closing FSUIPC note, yet install
    // refuses without it.
    const SetupPath simulator = simulator_of(place.options, place.choice, &why);
    if (simulator.empty()) {
        say(out, why + unchanged);
        return setup_not_done;
    }
    const SetupPath source = shipped_gau(place.options);
    std::string gau;
    // The module to install is read and then checked by not_the_module before any step is planned,
    // so a wrong --gau leaves the panel untouched.
    if (!read_module(source, &gau, &why)) {
        say(out,
            "no engine_start.gau to install: " + why + " (--gau PATH gives another)" + unchanged);
        return setup_not_done;
    }
    if (const std::string bad = not_the_module(gau); !bad.empty()) {
        say(out, shown(source) + " is not engine_start.gau: " + bad + unchanged);
        return setup_not_done;
    }

    ChangePlan plan;
    const PanelSection* section = nullptr;
    const GaugeEntry* gauge = nullptr;
    // An engine_start line already present leaves panel.cfg alone. If the simulator would not read
    // that line, install refuses instead of only refreshing the module.
    if (find_ours(panel.text, &section, &gauge)) {
        findings->installed = true;
        const std::string reason = unread_reason(panel.text, *section, gauge->number);
        if (!reason.empty()) {
            say(out,
                "already installed: " + describe_line(panel.text, *section, *gauge, target.cfg) +
                    ", but the simulator will not read it: " + reason +
                    "; put that right by hand (or remove, then install)" + unchanged);
            return setup_not_done;
        }
        say(out, "already installed: " + describe_line(panel.text, *section, *gauge, target.cfg) +
                     "; panel.cfg left as it is");
        plan_module(&plan, source, gau, target.folder, out);
    } else {
        const std::string window = place.options.window.empty() ? "Window00" : place.options.window;
        const InstallPlan edit = plan_install(panel.text, window);
        std::string list;
        bool is_window = false;
        // Collects every window the panel declares, for the refusal messages, and whether the
        // chosen window is among them in the same_name sense.
        for (const std::string& name : panel_windows(panel.text)) {
            list += (list.empty() ? "" : ", ") + in_section(name);
            is_window = is_window || same_name(name, window);
        }
        std::string refusal;
        // Refusals are tried in order: no such section, or a section that is not a window; then
        // any result other than added; then a window that unlisted_reason finds unread. The first
        // that applies is said.
        if (edit.result == InstallPlan::Result::no_section || !is_window) {
            refusal = (edit.result == InstallPlan::Result::no_section
                           ? "no " + in_section(window) + " in " + shown(target.cfg)
                           : in_section(edit.section) + " holds no gauges the simulator reads") +
                      "; its windows: " + (list.empty() ? "none" : list) +
                      "; choose one with --window NAME";
        } else if (edit.result != InstallPlan::Result::added) {
            refusal = in_section(edit.section) + " in " + shown(target.cfg) +
                      " is not numbered as the simulator reads it: " +
                      unread_reason(panel.text, *find_section(panel.text, window), -1) +
                      "; a line added there might not load, or load gauges that never showed, so "
                      "put the numbering right by hand first";
        } else if (const std::string unlisted = unlisted_reason(panel.text, edit.section);
                   !unlisted.empty()) {
            refusal = in_section(edit.section) + " in " + shown(target.cfg) +
                      " is not read: " + unlisted +
                      "; a gauge line there would never load: list the window in [Window Titles] "
                      "first, or choose another with --window NAME";
        }
        if (!refusal.empty()) {
            say(out, refusal + unchanged);
            return setup_not_done;
        }
        // The panel.cfg backup, holding the bytes as read, comes before every step that changes
        // the folder.
        keep_panel(&plan, target, panel, nullptr);
        // The .gau goes in before the line that loads it.
        plan_module(&plan, source, gau, target.folder, out);
        const std::string added = " line " + std::to_string(line_number(edit.line)) + " to " +
                                  in_section(edit.section) + " of " + shown(target.cfg) + ": " +
                                  edit.text_line;
        // The write step carries panel.bytes, the text as read, alongside the new text;
        // line_number turns edit.line into the number shown to the user.
        add_step(&plan, StepKind::write, target.cfg, edit.text, true, panel.bytes, "added" + added,
                 "would add" + added);
    }
    // The FSUIPC note is added on both paths, already installed or newly added, and never stops
    // the install.
    if (find_fsuipc(simulator).empty()) {
        plan.said_after.push_back("note: FSUIPC not found in " + shown(simulator) +
                                  "\\Modules: the gauge loads, but starts nothing without it");
    }
    return run(&plan, place, findings, out) ? setup_done : setup_not_done;
}

int remove(const Place& place, SetupFindings* findings, std::string* out) {
    const PanelTarget& target = place.target;
    LoadedPanel panel;
    if (!load_to_change(target, &panel, out) || refuse_alias(place, panel, out)) {
        return setup_not_done;
    }
    // Every line of ours, one after the other.
    std::string text = panel.bytes;
    std::string done, would;
    for (;;) {
        const PanelText current = read_panel(text);
        const PanelSection* section = nullptr;
        const GaugeEntry* gauge = nullptr;
        if (!find_ours(current, &section, &gauge)) {
            break;
        }
        findings->installed = true;
        // A section holding a key not two digits wide is refused before anything is taken out,
        // since removing a line renumbers the keys after it.
        if (const std::vector<std::string> odd = odd_width_keys(current, *section); !odd.empty()) {
            say(out, in_section(section->name) + " in " + shown(target.cfg) +
                         " has gauge keys not written with two digits (" + key_list(odd) +
                         "): taking a line out would renumber them as the simulator does not "
                         "read them; put the keys right by hand first" +
                         unchanged);
            return setup_not_done;
        }
        RemovePlan edit = plan_remove(current);
        std::string said = " line " + std::to_string(line_number(edit.line)) + " from " +
                           in_section(edit.section) + " of " + shown(target.cfg) + ": " +
                           edit.text_line;
        // done and would gather one newline-joined line per removal and per renumbering, and
        // become the write step's two messages.
        done += (done.empty() ? "removed" : "\nremoved") + said;
        would += (would.empty() ? "would remove" : "\nwould remove") + said;
        for (const std::string& r : edit.renumbered) {
            done += "\nrenumber in " + in_section(edit.section) + ": " + r;
            would += "\nwould renumber in " + in_section(edit.section) + ": " + r;
        }
        text = std::move(edit.text);
    }

    ChangePlan plan;
    if (done.empty()) {
        say(out, "no engine_start line in " + shown(target.cfg) + "; panel.cfg left as it is");
    } else {
        // Passing the final text as result means a backup that already holds it, such as the
        // original panel.cfg kept by install, makes a new backup unnecessary.
        keep_panel(&plan, target, panel, &text);
        add_step(&plan, StepKind::write, target.cfg, text, true, panel.bytes, done, would);
    }
    const SetupPath gau = find_child(target.folder, module_name, FileKind::file);
    if (!gau.empty()) {
        std::string bytes, error;
        // An unreadable module sets the plan's refusal, and the steps below are still added.
        if (!read_module(gau, &bytes, &error)) {
            plan.refusal = error + "; the engine_start.gau there is kept as it is";
        }
        // The one install replaced comes back; one that a backup holds is that one already.
        const auto backups = backups_of(target.folder, gau.filename().u8string());
        bool kept = false;
        for (const auto& [number, path] : backups) {
            std::string held;
            kept = kept || (read_module(path, &held, &error) && held == bytes);
        }
        std::string restored;
        if (kept) {
            say(out, shown(gau) + " is the one that was there before engine_setup: left as it is");
        } else if (!backups.empty() && read_module(backups.back().second, &restored, &error)) {
            const std::string back = "put back the engine_start.gau that install replaced: " +
                                     shown(backups.back().second) + " copied to " + shown(gau);
            add_step(&plan, StepKind::replace, gau, restored, true, bytes, back, "would " + back);
        } else {
            add_step(&plan, StepKind::remove, gau, "", true, bytes, "deleted " + shown(gau),
                     "would delete " + shown(gau));
        }
    }
    // With no module in the folder, the default name still finds the module's backups to list.
    name_backups(&plan, target, gau.empty() ? target.folder / std::string(module_name) : gau);
    return run(&plan, place, findings, out) ? setup_done : setup_not_done;
}

} // namespace

int run_setup_command(const SetupOptions& options, std::string* out, SetupFindings* findings) {
    SetupFindings unused;
    findings = findings != nullptr ? findings : &unused;
    const PanelChoice choice =
        choose_panels(path_from_utf8(options.place), options.panel, options.all);
    for (const std::string& line : choice.lines) {
        say(out, line);
    }
    findings->panels = static_cast<int>(choice.targets.size());
    if (choice.targets.empty()) {
        // Only check says a verdict when no panel was chosen; install and remove just return
        // setup_not_done after choose_panels's own lines.
        if (options.command == SetupCommand::check) {
            say(out, "verdict: not ready: no panel.cfg chosen");
        }
        return setup_not_done;
    }
    // With --all, the worst outcome of the panels.
    int code = setup_done;
    // setup_done is 0 and setup_not_done is 1, so std::max keeps the worse result over all the
    // panels.
    for (const PanelTarget& target : choice.targets) {
        Place place{options, choice, target};
        int result = setup_done;
        if (options.command == SetupCommand::check) {
            result = check_panel(options, choice, target, findings, out);
        } else {
            say(out, "panel.cfg: " + shown(target.cfg));
            place.said = out->size();
            // failures is sampled before the command runs, so a rise marks the log entry as failed
            // rather than refused.
            const int failures = findings->failures;
            result = options.command == SetupCommand::install ? install(place, findings, out)
                                                              : remove(place, findings, out);
            // A dry run writes no log; a real run that is not done logs its refusal or failure
            // with this panel's output.
            if (!options.dry_run && result != setup_done) {
                log_refusal(setup_command_text(options), target.folder,
                            findings->failures == failures ? LogOutcome::refused
                                                           : LogOutcome::failed,
                            out->substr(place.said), out);
            }
        }
        code = std::max(code, result);
    }
    return code;
}
