#include "setup/commands/commands.h"

#include <algorithm>
#include <vector>

#include "setup/commands/check.h"
#include "setup/reading/command_reads.h"
#include "setup/reading/discovery.h"
#include "setup/reading/folder_names.h"
#include "setup/reading/module_version.h"
#include "setup/changes/setup_log.h"

namespace {

// ---- Backups -----------------------------------------------------------------------------------

// The backups of the file `name` in `folder`: name.bak first, then name.2.bak, name.3.bak, ...
// (any case, any number), with their numbers, in order.
std::vector<std::pair<long, FilePath>> backups_of(const FilePath& folder, const std::string& name) {
    std::vector<std::pair<long, FilePath>> found;
    std::vector<FolderEntry> entries;
    list_folder(folder, &entries);
    for (const FolderEntry& entry : entries) {
        const std::string& n = entry.name;
        if (entry.folder || n.size() < name.size() + 4 ||
            !same_name(n.substr(0, name.size()), name) ||
            !same_name(n.substr(n.size() - 4), ".bak")) {
            continue;
        }
        const std::string middle = n.substr(name.size(), n.size() - name.size() - 4);
        long number = middle.empty() ? 1 : 0;
        if (middle.size() >= 2 && middle.size() <= 10 && middle[0] == '.' &&
            std::all_of(middle.begin() + 1, middle.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            number = std::stol(middle.substr(1));
        }
        if (number >= 1) {
            found.push_back({number, folder / path_from_utf8(n)});
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A name for a new backup after the last one, taken by no file or folder in any case.
FilePath new_backup(const FilePath& folder, const std::string& name, long last) {
    for (long number = last + 1;; ++number) {
        const std::string file = name + (number == 1 ? "" : "." + std::to_string(number)) + ".bak";
        if (find_child(folder, file, FileKind::file).empty() &&
            find_child(folder, file, FileKind::folder).empty()) {
            return folder / path_from_utf8(file);
        }
    }
}

// Keeps `current`, the bytes of `file`, as a new backup before a change, unless a backup holds
// them already, or holds `result` (the change gives back a text kept before: remove after
// install). A backup is never written over.
// Returns the backup that holds them.
FilePath keep_backup(ChangePlan* plan, StepRole first, StepRole later, const FilePath& file,
                     const std::string& backup_name, const std::string& current,
                     const std::string* result) {
    const auto backups = backups_of(file.parent_path(), backup_name);
    for (const auto& [number, path] : backups) {
        std::string bytes, error;
        if (read_file(path, gau_max_bytes, &bytes, &error) == ReadResult::ok &&
            (bytes == current || (result != nullptr && bytes == *result))) {
            return path;
        }
    }
    const FilePath backup =
        new_backup(file.parent_path(), backup_name, backups.empty() ? 0 : backups.back().first);
    const bool is_first = backup.filename().u8string().size() == backup_name.size() + 4;
    add_step(plan, StepKind::backup, is_first ? first : later, backup, current, false, "").source =
        file;
    return backup;
}

std::string panel_backup_name(const PanelTarget& target) {
    return target.cfg.filename().u8string() + ".engine_start";
}

// Whether engine_setup's record says it made the backup `path` (a "backed up:" line naming it).
bool backed_up_by_setup(const SetupRecord& record, const FilePath& path) {
    const std::string mark = "  backed up: ";
    const std::string name = shown(path);
    for (std::size_t at = record.text.find(mark); at != std::string::npos;
         at = record.text.find(mark, at + 1)) {
        const std::size_t end = record.text.find("\r\n", at);
        if (end != std::string::npos &&
            same_name(record.text.substr(at + mark.size(), end - at - mark.size()), name)) {
            return true;
        }
    }
    return false;
}

// The copies engine_setup keeps that the folder holds once the plan is applied, for the user to
// know: those its record says it made, and this plan's. A copy of a module --remove-any-module
// takes out is said apart: it is the only copy of a module of the user's (or of no one known).
void name_backups(ChangePlan* plan, const PanelTarget& target, const FilePath& gau) {
    const SetupRecord record = read_setup_record(target.folder);
    std::vector<FilePath> list, users;
    for (const FileStep& step : plan->steps) {
        if (step.role == StepRole::module_out_other) {
            users.push_back(step.source);
        }
    }
    auto add = [&](const FilePath& path) {
        if (std::find(users.begin(), users.end(), path) == users.end() &&
            std::find(list.begin(), list.end(), path) == list.end()) {
            list.push_back(path);
        }
    };
    for (const auto& [name, folder] : {std::pair{panel_backup_name(target), target.folder},
                                       std::pair{gau.filename().u8string(), target.folder}}) {
        for (const auto& [number, path] : backups_of(folder, name)) {
            if (backed_up_by_setup(record, path)) {
                add(path);
            }
        }
    }
    for (const FileStep& step : plan->steps) {
        if (step.kind == StepKind::backup) {
            add(step.path);
        }
    }
    if (!list.empty()) {
        plan->notes_after.push_back({NoteKind::left_behind, list, ""});
    }
    if (!users.empty()) {
        plan->notes_after.push_back({NoteKind::users_copy, users, ""});
    }
}

// ---- The commands ----------------------------------------------------------------------------

struct Place {
    const SetupOptions& options;
    const PanelChoice& choice;
    const std::string& typed;
    PanelOutcome* outcome;
    const PanelTarget& target() const { return outcome->target; }
};

// Refuses with nothing changed; returns false for the caller to return.
bool refuse(const Place& place, RefusalKind kind, Words said, Words rest = {},
            std::vector<FilePath> paths = {}) {
    place.outcome->plan.refusal = {kind, std::move(said), std::move(rest), std::move(paths),
                                   FileTrouble::none};
    place.outcome->run.verdict = PlanVerdict::refused;
    return false;
}

// Loads the panel to change; refuses when it cannot.
bool load_to_change(const Place& place, LoadedPanel* panel) {
    std::string why;
    if (load_panel(place.target(), panel, &why)) {
        return true;
    }
    // The panel.cfg named as a path, for each face to show it its own way.
    return refuse(place, RefusalKind::panel_unreadable,
                  panel->problem.empty() ? Words() << why
                                         : Words() << place.target().cfg << " " << panel->problem);
}

// Install and remove change nothing in a panel another aircraft's alias= borrows: they name the
// panel that is loaded.
bool not_aliased(const Place& place, const LoadedPanel& panel) {
    if (panel.alias.empty()) {
        return true;
    }
    const PanelTarget aliased = find_alias_panel(place.choice.aircraft, panel.alias);
    return refuse(place, RefusalKind::alias,
                  Words() << place.target().cfg << " borrows the panel of " << panel.alias
                          << " (alias= in its [fltsim] section): the simulator loads the panel in "
                          << aliased.folder,
                  Words() << " (" << aliased.folder.parent_path()
                          << "), and the change will count for both",
                  {aliased.folder.parent_path()});
}

// Install and remove change no panel.cfg or panel folder reached by other names too: the change
// would count for every aircraft that shares it, or break the sharing.
bool not_shared(const Place& place) {
    const PanelTarget& target = place.target();
    const FileLinks links = file_links(target.cfg);
    if (links.link) {
        return refuse(place, RefusalKind::shared_panel,
                      Words() << target.cfg << " is a link to another file",
                      Words() << ": a change to it would count for every panel that shares it, or "
                                 "turn the link into a file of its own",
                      {target.cfg});
    }
    if (links.hard_links > 1) {
        return refuse(place, RefusalKind::shared_panel,
                      Words() << target.cfg << " is shared with another file: it has "
                              << std::to_string(links.hard_links) << " names (hard links)",
                      Words() << ": a change to it would count for every panel that shares it, or "
                                 "break the sharing",
                      {target.cfg});
    }
    if (folder_is_link(target.folder)) {
        return refuse(place, RefusalKind::shared_panel,
                      Words() << target.folder
                              << " is a link (or junction) to a folder shared with another place",
                      Words() << ": a change in it would count for every aircraft that shares it",
                      {target.folder});
    }
    return true;
}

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

// The files as the plan leaves them.
PlannedFiles planned_files(const ChangePlan& plan) {
    PlannedFiles planned;
    for (const FileStep& step : plan.steps) {
        planned.push_back({step.path, step.kind != StepKind::remove, step.bytes});
    }
    return planned;
}

// The model judges the folder as the plan leaves it: a change that would not give what the
// command promises (install: the simulator loads the gauge; remove: nothing of ours is read or
// loaded) is refused with the model's reason.
bool gives_what_was_asked(const Place& place) {
    const ChangePlan& plan = place.outcome->plan;
    const CheckFacts facts =
        gather_check(place.options, place.choice, place.target(), planned_files(plan));
    if (place.options.command == SetupCommand::install) {
        if (gauge_will_load(facts)) {
            return true;
        }
        const AircraftFiles& aircraft = facts.aircraft.files;
        if (aircraft.cfg.empty() || !aircraft.problem.empty()) {
            return refuse(place, RefusalKind::aircraft_cfg,
                          (aircraft.cfg.empty()
                               ? Words() << facts.aircraft.folder << " holds no aircraft.cfg"
                               : Words() << aircraft.problem)
                              << ": engine_setup cannot tell which panel folders the simulator "
                                 "loads, nor the aircraft's engines",
                          {}, {facts.aircraft.folder});
        }
        if (const std::string engines = engines_problem(facts.aircraft.files.engines);
            !engines.empty()) {
            return refuse(place, RefusalKind::engines,
                          "the simulator would load engine_start, but it could not start this "
                          "aircraft's engines: " +
                              engines);
        }
        if (!facts.aircraft.folder_used) {
            std::vector<FilePath> used;
            for (const std::string& name : facts.aircraft.used) {
                used.push_back(facts.aircraft.folder / path_from_utf8(name));
            }
            return refuse(place, RefusalKind::folder_unused,
                          Words() << "no variation in " << facts.aircraft.files.cfg << " uses "
                                  << place.target().folder << " (the simulator never loads it); "
                                  << (used.empty() ? "it has no variations ([fltsim.N] sections)"
                                                   : "they use: " + key_list(facts.aircraft.used)),
                          {}, used);
        }
        // What keeps the line from being read (a section written twice) is named with it.
        std::string why = load_problem(facts);
        if (facts.line.state == GaugeLine::not_read && !facts.line.unread.empty()) {
            why += " (" + facts.line.unread + ")";
        }
        return refuse(place, RefusalKind::model,
                      "after this change the simulator would still not load engine_start: " + why);
    }
    if (nothing_of_ours(facts)) {
        return true;
    }
    const bool line =
        facts.line.state == GaugeLine::read || facts.line.state == GaugeLine::not_read;
    return refuse(place, RefusalKind::model,
                  line ? Words() << "after this change a gauge line of ours would still be in "
                                 << place.target().cfg
                       : Words() << "after this change the simulator would still find "
                                 << facts.module.path << ", which engine_setup put there");
}

// The change planned: the model judges it, the log's block joins it, then it is foreseen and
// (unless dry) applied.
void run(const Place& place) {
    PanelOutcome& outcome = *place.outcome;
    if (outcome.run.verdict != PlanVerdict::done || !gives_what_was_asked(place)) {
        return;
    }
    if (!place.options.dry_run) {
        std::vector<Words> said;
        for (const Note& note : outcome.notes) {
            said.push_back(note_words(note));
        }
        plan_log(&outcome.plan, place.typed, place.target().folder, said);
    }
    const bool refused = outcome.plan.refusal.kind != RefusalKind::none;
    outcome.run = run_plan(&outcome.plan, place.options.dry_run);
    if (refused) {
        outcome.run.verdict = PlanVerdict::refused;
    }
    outcome.logged = !place.options.dry_run && outcome.run.verdict == PlanVerdict::done &&
                     std::any_of(outcome.plan.steps.begin(), outcome.plan.steps.end(),
                                 [](const FileStep& step) { return step.role == StepRole::log; });
}

void install(const Place& place) {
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

// The module in the panel folder on remove (`line`: beside a line of ours), by its owner:
// engine_setup's is deleted, or the user's that install replaced last is put back; the user's,
// or one whose owner cannot be told, is left as it is, unless --remove-any-module takes it out
// (after a backup of it, unless one holds it already).
void plan_module_out(const Place& place, const FilePath& gau, bool line) {
    PanelOutcome& outcome = *place.outcome;
    std::string bytes, error;
    if (!read_module(gau, &bytes, &error)) {
        refuse(place, RefusalKind::module_unreadable,
               error + "; the engine_start.gau there is kept as it is");
        return;
    }
    const FilePath folder = place.target().folder;
    const auto backups = backups_of(folder, gau.filename().u8string());
    const SetupRecord record = read_setup_record(folder);
    const Ownership owner = owner_of(record, bytes);
    if (owner.owner == Owner::setup) {
        // The user's module that install replaced last: the highest-numbered backup of theirs.
        for (auto it = backups.rbegin(); it != backups.rend(); ++it) {
            std::string held;
            if (read_module(it->second, &held, &error) &&
                owner_of(record, held).owner == Owner::user) {
                add_step(&outcome.plan, StepKind::replace, StepRole::module_back, gau, held, true,
                         bytes)
                    .source = it->second;
                return;
            }
        }
        add_step(&outcome.plan, StepKind::remove, StepRole::module_out, gau, "", true, bytes);
        return;
    }
    if (place.options.remove_any_module) {
        const FilePath copy =
            keep_backup(&outcome.plan, StepRole::module_backup, StepRole::module_backup, gau,
                        gau.filename().u8string(), bytes, nullptr);
        add_step(&outcome.plan, StepKind::remove, StepRole::module_out_other, gau, "", true, bytes)
            .source = copy;
        return;
    }
    if (owner.owner == Owner::cannot_tell) {
        outcome.notes.push_back({NoteKind::module_unknown, {gau, record.path}, "", owner.record});
        return;
    }
    bool kept = false;
    for (const auto& [number, path] : backups) {
        std::string held;
        kept = kept || (read_module(path, &held, &error) && held == bytes);
    }
    outcome.notes.push_back({kept    ? NoteKind::module_kept
                             : !line ? NoteKind::module_no_line
                                     : NoteKind::module_not_ours,
                             {gau},
                             ""});
}

void remove(const Place& place) {
    PanelOutcome& outcome = *place.outcome;
    const PanelTarget& target = place.target();
    LoadedPanel panel;
    if (!load_to_change(place, &panel) || !not_aliased(place, panel) || !not_shared(place)) {
        return;
    }
    // Every line of ours, one after the other.
    std::string text = panel.bytes;
    std::vector<PanelEdit> edits;
    for (;;) {
        const PanelText current = read_panel(text);
        const PanelSection* section = nullptr;
        const GaugeEntry* gauge = nullptr;
        if (!find_ours(current, &section, &gauge)) {
            break;
        }
        outcome.installed = true;
        if (const std::vector<std::string> odd = odd_width_keys(current, *section); !odd.empty()) {
            refuse(place, RefusalKind::odd_keys,
                   Words() << in_section(section->name) << " in " << target.cfg
                           << " has gauge keys not written with two digits (" << key_list(odd)
                           << "): taking a line out would renumber them as the simulator does "
                              "not read them; put the keys right by hand first");
            return;
        }
        RemovePlan edit = plan_remove(current);
        edits.push_back(
            {PanelEdit::take_out, line_number(edit.line), edit.section, edit.text_line});
        for (const std::string& r : edit.renumbered) {
            edits.push_back({PanelEdit::renumber, 0, edit.section, r});
        }
        text = std::move(edit.text);
    }

    ChangePlan& plan = outcome.plan;
    if (edits.empty()) {
        outcome.notes.push_back({NoteKind::no_line, {target.cfg}, ""});
    } else {
        keep_backup(&plan, StepRole::panel_backup_first, StepRole::panel_backup_later, target.cfg,
                    panel_backup_name(target), panel.bytes, &text);
        add_step(&plan, StepKind::write, StepRole::panel_edit, target.cfg, text, true, panel.bytes)
            .edits = edits;
    }
    const FilePath gau = find_child(target.folder, module_name, FileKind::file);
    if (!gau.empty()) {
        plan_module_out(place, gau, !edits.empty());
        if (outcome.run.verdict != PlanVerdict::done) {
            return;
        }
    }
    name_backups(&plan, target, gau.empty() ? target.folder / std::string(module_name) : gau);
    run(place);
}

void check(const Place& place) {
    SetupFindings findings;
    PanelOutcome& outcome = *place.outcome;
    outcome.code =
        check_panel(place.options, place.choice, place.target(), &findings, &outcome.checked);
    outcome.installed = findings.installed;
}

// What a refused or failed run says in the panel folder's log.
std::vector<Words> said_for_log(const PanelOutcome& outcome) {
    std::vector<Words> said;
    for (const Note& note : outcome.notes) {
        said.push_back(note_words(note));
    }
    const Refusal& refusal = outcome.plan.refusal;
    if (outcome.run.verdict == PlanVerdict::failed) {
        said.push_back(outcome.run.failure);
    } else {
        said.push_back(Words() << refusal.said << refusal.rest);
    }
    return said;
}

CommandOutcome run_on_panels(const SetupOptions& options, const std::string& typed,
                             void (*command)(const Place&)) {
    CommandOutcome outcome;
    outcome.options = options;
    outcome.choice = choose_panels(path_from_utf8(options.place), options.panel, options.all);
    if (outcome.choice.targets.empty()) {
        outcome.code = setup_not_done;
        if (command == check && !outcome.choice.aircraft.empty()) {
            word_unchosen(read_aircraft(outcome.choice.aircraft), &outcome.checked);
        }
        return outcome;
    }
    for (const PanelTarget& target : outcome.choice.targets) {
        outcome.panels.emplace_back();
        PanelOutcome& panel = outcome.panels.back();
        panel.target = target;
        panel.dry_run = options.dry_run;
        command(Place{options, outcome.choice, typed, &panel});
        if (command != check) {
            panel.code = panel.run.verdict == PlanVerdict::done ? setup_done : setup_not_done;
            if (!options.dry_run && panel.code != setup_done) {
                const bool log_there =
                    !find_child(target.folder, setup_log_name, FileKind::file).empty();
                const bool added =
                    log_refusal(typed, target.folder,
                                panel.run.verdict == PlanVerdict::failed ? LogOutcome::failed
                                                                         : LogOutcome::refused,
                                said_for_log(panel), &panel.log_error);
                panel.logged = added && log_there;
                if (!added) {
                    panel.log_error = "could not add to " + shown(target.folder / setup_log_name) +
                                      ": " + panel.log_error;
                }
            }
        }
        // With --all, the worst outcome of the panels.
        outcome.code = std::max(outcome.code, panel.code);
    }
    return outcome;
}

} // namespace

CommandOutcome install_command(const SetupOptions& options, const std::string& typed) {
    return run_on_panels(options, typed, install);
}

CommandOutcome check_command(const SetupOptions& options, const std::string& typed) {
    return run_on_panels(options, typed, check);
}

CommandOutcome remove_command(const SetupOptions& options, const std::string& typed) {
    return run_on_panels(options, typed, remove);
}
