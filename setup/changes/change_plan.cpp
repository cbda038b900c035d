/*
 * Applies a ChangePlan and words what it did or would do, leaving the printing to the caller. A
 * command adds steps with add_step and fills each returned step's source and edits. run_plan then
 * refuses through foresee, stops for a dry run, or takes the steps in order, undoing the earlier
 * ones newest first when one fails, and reports all of it in a PlanRun. step_words, note_words and
 * record_words turn steps, notes and the log's state into sentences in a given tense.
 */
#include "setup/changes/change_plan.h"

namespace {

// The first step the real run would fail at, as the plan's refusal.
void foresee(ChangePlan* plan, PlanRun* run) {
    // Checks run in step order, and the first troubled step alone becomes the refusal.
    for (const FileStep& step : plan->steps) {
        const bool new_file = step.kind == StepKind::backup || step.kind == StepKind::copy;
        // A backup or copy must create its file, so a path already taken by anything at all
        // refuses. This refusal sets no trouble and leaves needs_admin false.
        if (new_file && file_kind(step.path) != FileKind::none) {
            plan->refusal.kind = RefusalKind::file_trouble;
            plan->refusal.said = Words() << "cannot change " << step.path
                                         << ": a file of that name is there already, and "
                                            "engine_setup writes over none";
            return;
        }
        const FileTrouble trouble = change_trouble(step.path);
        if (trouble != FileTrouble::none) {
            plan->refusal.kind = RefusalKind::file_trouble;
            plan->refusal.said = Words()
                                 << "cannot change " << step.path << ": " << trouble_words(trouble);
            plan->refusal.trouble = trouble;
            // Only a denied path suggests running as administrator.
            run->needs_admin = trouble == FileTrouble::denied;
            return;
        }
    }
}

// A remove deletes; every other kind writes the whole of the step's bytes. The callee reports the
// failure's trouble.
bool take(const FileStep& step, std::string* error, FileTrouble* trouble) {
    return step.kind == StepKind::remove ? delete_file(step.path, error, trouble)
                                         : write_file_whole(step.path, step.bytes, error, trouble);
}

// Puts a step's file back as it was before the step.
bool undo(const FileStep& step, std::string* error) {
    // A file that existed gets its earlier bytes back; one the step created is deleted.
    return step.existed ? write_file_whole(step.path, step.before, error)
                        : delete_file(step.path, error);
}

} // namespace

FileStep& add_step(ChangePlan* plan, StepKind kind, StepRole role, const FilePath& path,
                   std::string bytes, bool existed, std::string before) {
    // The source path starts empty and the edits start with none; the caller fills them through
    // the returned reference. Any later push_back may invalidate that reference.
    plan->steps.push_back(
        {kind, role, path, std::move(bytes), existed, std::move(before), FilePath(), {}});
    return plan->steps.back();
}

PlanRun run_plan(ChangePlan* plan, bool dry_run) {
    PlanRun run;
    // A refusal set while planning is kept; foresee runs only when there is none.
    if (plan->refusal.kind == RefusalKind::none) {
        foresee(plan, &run);
    }
    if (plan->refusal.kind != RefusalKind::none) {
        run.verdict = PlanVerdict::refused;
        return run;
    }
    // A dry run returns after foresee, with no file touched and the PlanRun as it was made.
    if (dry_run) {
        return run;
    }
    for (std::size_t i = 0; i < plan->steps.size(); ++i) {
        std::string error;
        FileTrouble trouble = FileTrouble::none;
        if (take(plan->steps[i], &error, &trouble)) {
            continue;
        }
        // Taken from the failed step's own trouble, so a write denied only at run time still
        // points to administrator rights.
        run.needs_admin = trouble == FileTrouble::denied;
        // The failed step left its file as it was; the ones before it are put back.
        std::string stuck;
        // Runs from i-1 down to 0. A failure at step 2 undoes step 1, then step 0; a failure at
        // step 0 undoes nothing. An undo that fails is noted and the rest go on.
        for (std::size_t j = i; j-- > 0;) {
            std::string undo_error;
            if (!undo(plan->steps[j], &undo_error)) {
                stuck += "; " + undo_error;
            }
        }
        run.verdict = PlanVerdict::failed;
        run.failed_at = i;
        // all_back holds only when every undo succeeded.
        run.all_back = stuck.empty();
        run.failure = error + (stuck.empty() ? "; nothing changed: the panel folder is as it was"
                                             : "; could not put everything back" + stuck);
        return run;
    }
    // Every step was taken; the run goes back as it was made.
    return run;
}

namespace {

const char* verb(Tense tense, const char* done, const char* to_do) {
    // Only Tense::done picks the past form; any other tense picks the plain one.
    return tense == Tense::done ? done : to_do;
}

Words tensed(Tense tense, const char* done, const char* to_do) {
    // "copied"/"copy" gives "copied" when done and "would copy" under Tense::would. Any other
    // tense gives plain "copy".
    return Words() << (tense == Tense::would ? "would " : "") << verb(tense, done, to_do);
}

} // namespace

std::vector<Words> step_words(const FileStep& step, Tense tense) {
    // Each role but panel_edit has a fixed sentence, and a log step says nothing. A panel edit
    // leaves the switch and says one line per edit.
    switch (step.role) {
    case StepRole::panel_backup_first:
        return {tensed(tense, "kept", "keep") << " the original panel.cfg as " << step.path};
    case StepRole::panel_backup_later:
        return {tensed(tense, "kept", "keep")
                << " panel.cfg as it was before this change as " << step.path};
    case StepRole::module_backup:
        return {tensed(tense, "kept", "keep")
                << " the other " << step.source << " as " << step.path};
    case StepRole::module_in:
        return {tensed(tense, "copied", "copy") << " " << step.source << " to " << step.path};
    case StepRole::module_back:
        // The same words in both forms, so the done sentence reads "put back" and the dry one
        // "would put back".
        return {tensed(tense, "put back", "put back")
                << " the engine_start.gau that install replaced: " << step.source << " copied to "
                << step.path};
    case StepRole::module_out:
        return {tensed(tense, "deleted", "delete") << " " << step.path};
    case StepRole::module_out_other:
        return {tensed(tense, "deleted", "delete")
                << " " << step.path
                << ", which engine_setup did not put there (its copy: " << step.source << ")"};
    case StepRole::module_out_unknown:
        return {tensed(tense, "deleted", "delete")
                << " " << step.path << ", which engine_setup cannot tell it put there (its copy: "
                << step.source << ")"};
    case StepRole::log:
        return {};
    case StepRole::panel_edit:
        break;
    }
    std::vector<Words> lines;
    for (const PanelEdit& edit : step.edits) {
        const std::string section = "[" + edit.section + "]";
        const std::string line = " line " + std::to_string(edit.line);
        switch (edit.kind) {
        case PanelEdit::add:
            lines.push_back(tensed(tense, "added", "add") << line << " to " << section << " of "
                                                          << step.path << ": " << edit.text);
            break;
        case PanelEdit::take_out:
            lines.push_back(tensed(tense, "removed", "remove")
                            << line << " from " << section << " of " << step.path << ": "
                            << edit.text);
            break;
        case PanelEdit::renumber:
            // A renumber names no line, and its verb is the same in every tense.
            lines.push_back(tensed(tense, "renumber", "renumber")
                            << " in " << section << ": " << edit.text);
            break;
        }
    }
    return lines;
}

Words record_words(RecordState record, const FilePath& log) {
    Words words;
    // Every state shares this opening; a state not listed below gets the opening alone.
    words << log << ", its record of the modules it copied, ";
    switch (record) {
    case RecordState::read:
        return words << "is read";
    case RecordState::missing:
        return words << "is not there";
    case RecordState::unreadable:
        return words << "cannot be read";
    case RecordState::too_large:
        return words << "is too large to read";
    case RecordState::line_endings:
        return words << "was saved with other line endings than engine_setup writes";
    case RecordState::began_after:
        return words << "began after it was there";
    }
    return words;
}

Words note_words(const Note& note, Tense tense) {
    const char* take_out_too =
        " (remove --remove-any-module takes it out too, keeping a copy of it first)";
    // The note's first path, or an empty FilePath when it holds none.
    const FilePath path = note.paths.empty() ? FilePath() : note.paths[0];
    switch (note.kind) {
    case NoteKind::already_installed:
        return Words() << "already installed: " << note.text << "; panel.cfg left as it is";
    case NoteKind::module_same:
        return Words() << path << " is already the one to install";
    case NoteKind::no_line:
        return Words() << "no engine_start line in " << path << "; panel.cfg left as it is";
    case NoteKind::module_kept:
        return Words() << path << " is the one that was there before engine_setup: left as it is"
                       << take_out_too;
    case NoteKind::module_not_ours:
        return Words() << path
                       << " was not put there by engine_setup (its log holds no copy of these "
                          "bytes): left as it is"
                       << take_out_too;
    case NoteKind::module_no_line:
        return Words() << path
                       << " left as it is: with no engine_start line in panel.cfg, remove takes "
                          "out no module"
                       << take_out_too;
    case NoteKind::module_unknown:
        return Words() << path
                       << " left as it is: engine_setup cannot tell whether it put it there ("
                       << record_words(note.record, note.paths.back())
                       << "), so it puts back none of its backups either" << take_out_too;
    case NoteKind::no_fsuipc:
        return Words() << "note: FSUIPC not found in " << path
                       << "\\Modules: the gauge loads, but starts nothing without it";
    case NoteKind::users_copy:
        // Three forms: "kept" when done, "would keep" on a dry run, "will keep" for any other
        // tense.
        return Words() << (tense == Tense::done    ? "kept: "
                           : tense == Tense::would ? "would keep: "
                                                   : "will keep: ")
                       << path_list(note.paths)
                       << " (the only copy of the module taken out: keep it while you may want "
                          "that module back)";
    case NoteKind::left_behind:
        break;
    }
    // left_behind leaves the switch and is worded here, with the same three forms. Its bracket
    // says "kept" once done and "keeps" otherwise.
    const char* left = tense == Tense::done    ? "left behind: "
                       : tense == Tense::would ? "would leave behind: "
                                               : "will leave behind: ";
    return Words() << left << path_list(note.paths)
                   << (tense == Tense::done
                           ? " (the copies engine_setup kept before its changes; "
                           : " (the copies engine_setup keeps before its changes; ")
                   << "delete them when you no longer need them)";
}
