/*
 * Plans and runs remove on one panel folder. remove_panel reads panel.cfg, takes our gauge lines
 * out one at a time, and plans a backup and one write of the resulting text. plan_module_out then
 * plans what becomes of engine_start.gau, judged by its owner and by the backups beside it, or
 * leaves a note. Steps only collect in the outcome's plan until run is called at the end; a
 * refusal on the way returns before that call.
 */
#include "setup/commands/remove.h"

#include "setup/commands/backups.h"
#include "aircraft/module_owner.h"

namespace {

// The module in the panel folder on remove (`line`: beside a line of ours), by its owner:
// engine_setup's is deleted, or the user's that install replaced last is put back; the user's,
// or one whose owner cannot be told, is left as it is, unless --remove-any-module takes it out
// (after a backup of it, unless one holds it already).
void plan_module_out(const Place& place, const FilePath& gau, bool line) {
    PanelOutcome& outcome = *place.outcome;
    std::string bytes, error;
    // A module that cannot be read is refused outright, since its owner cannot be judged without
    // its bytes.
    if (!read_module(gau, &bytes, &error)) {
        refuse(place, RefusalKind::module_unreadable,
               error + "; the engine_start.gau there is kept as it is");
        return;
    }
    const FilePath folder = place.target().folder;
    // The backups, the setup record and the owner are all read from the panel folder, so the same
    // module can be judged differently in another folder.
    const auto backups = backups_of(folder, gau.filename().u8string());
    const SetupRecord record = read_setup_record(folder);
    const Ownership owner = owner_of(record, bytes);
    if (owner.owner == Owner::setup) {
        // The user's module that install replaced last: the highest-numbered backup of theirs.
        for (auto it = backups.rbegin(); it != backups.rend(); ++it) {
            std::string held;
            if (read_module(it->second, &held, &error) &&
                owner_of(record, held).owner == Owner::user) {
                // A replace step carrying the current bytes as the old ones, with source naming
                // the backup it came from so the outcome can show where it was put back from.
                add_step(&outcome.plan, StepKind::replace, StepRole::module_back, gau, held, true,
                         bytes)
                    .source = it->second;
                return;
            }
        }
        // No backup of the user's was found, so engine_setup's module is simply deleted.
        add_step(&outcome.plan, StepKind::remove, StepRole::module_out, gau, "", true, bytes);
        return;
    }
    if (place.options.remove_any_module) {
        // The copy's path becomes the removal's source, so the outcome can name where the
        // taken-out module is kept.
        const FilePath copy =
            keep_backup(&outcome.plan, StepRole::module_backup, StepRole::module_backup, gau,
                        gau.filename().u8string(), bytes, nullptr);
        add_step(&outcome.plan, StepKind::remove,
                 owner.owner == Owner::cannot_tell ? StepRole::module_out_unknown
                                                   : StepRole::module_out_other,
                 gau, "", true, bytes)
            .source = copy;
        return;
    }
    if (owner.owner == Owner::cannot_tell) {
        // The note names the setup record as well, since that record is what failed to settle the
        // owner.
        outcome.notes.push_back({NoteKind::module_unknown, {gau, record.path}, "", owner.record});
        return;
    }
    bool kept = false;
    for (const auto& [number, path] : backups) {
        std::string held;
        // The `kept ||` short-circuit stops reading backups once one holds the same bytes;
        // unreadable backups count as not holding it.
        kept = kept || (read_module(path, &held, &error) && held == bytes);
    }
    // A held copy is mentioned first; otherwise the note says whether there was no line of ours
    // beside the module or a line that was not ours.
    outcome.notes.push_back({kept    ? NoteKind::module_kept
                             : !line ? NoteKind::module_no_line
                                     : NoteKind::module_not_ours,
                             {gau},
                             ""});
}

} // namespace

void remove_panel(const Place& place) {
    PanelOutcome& outcome = *place.outcome;
    const PanelTarget& target = place.target();
    LoadedPanel panel;
    // The checks run in this order and stop at the first that fails, returning with nothing
    // planned.
    if (!load_to_change(place, &panel) || !not_aliased(place, panel) || !not_shared(place)) {
        return;
    }
    // Every line of ours, one after the other.
    std::string text = panel.bytes;
    std::vector<PanelEdit> edits;
    for (;;) {
        // Each round parses the text the previous removal left, so line numbers and gauge
        // numbering stay true to the current text. For example, two lines of ours give two
        // take_out edits, each followed by the renumber edits for the gauges after it.
        const PanelText current = read_panel(text);
        const PanelSection* section = nullptr;
        const GaugeEntry* gauge = nullptr;
        if (!find_ours(current, &section, &gauge)) {
            break;
        }
        outcome.installed = true;
        // The check runs on the current text before that line is taken out. A refusal here returns
        // before any step is added, so the lines already taken out in earlier rounds are dropped
        // too.
        if (const std::vector<std::string> odd = odd_width_keys(current, *section); !odd.empty()) {
            refuse(place, RefusalKind::odd_keys,
                   Words() << in_section(section->name) << " in " << target.cfg
                           << " has gauge keys not written with two digits (" << key_list(odd)
                           << "): taking a line out would renumber them as the simulator does "
                              "not read them; put the keys right by hand first");
            return;
        }
        RemovePlan edit = plan_remove(current);
        // Renumber edits carry no line number, only the section and the new line.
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
        // The backup holds the original bytes, and the edited text is passed too.
        keep_backup(&plan, StepRole::panel_backup_first, StepRole::panel_backup_later, target.cfg,
                    panel_backup_name(target), panel.bytes, &text);
        // One write of the final text, with the original bytes as the old content, covers every
        // line taken out.
        add_step(&plan, StepKind::write, StepRole::panel_edit, target.cfg, text, true, panel.bytes)
            .edits = edits;
    }
    const FilePath gau = find_child(target.folder, module_name, FileKind::file);
    if (!gau.empty()) {
        // The module is judged as lying beside a line of ours only when a line was actually taken
        // out.
        plan_module_out(place, gau, !edits.empty());
        // A refusal from plan_module_out ends the command before run.
        if (outcome.run.verdict != PlanVerdict::done) {
            return;
        }
    }
    // With no module present, backups are still named using the path the module would have.
    name_backups(&plan, target, gau.empty() ? target.folder / std::string(module_name) : gau);
    run(place);
}
