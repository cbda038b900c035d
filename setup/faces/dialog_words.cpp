/*
 * Words a command's outcome for the double click's dialogs. DialogPlace shortens paths to what
 * follows the aircraft folder, and names the shipped module and the aircraft by their file names.
 * Each function below gathers one part of a dialog's text across all of the outcome's panels:
 * refusals and failures, the changed files' steps, the notes left for afterwards, and the modules
 * a remove leaves. The yes-or-no questions let the dialog round decide what to offer.
 */
#include "setup/faces/dialog_words.h"

#include "setup/changes/setup_log.h"
#include "aircraft/command_reads.h"

std::string DialogPlace::path(const FilePath& path) const {
    // The module to install and the aircraft folder are named by their file names alone.
    if (path == shipped || path == aircraft) {
        return path.filename().u8string();
    }
    // `aircraft / ""` ends in a separator, so a sibling folder whose name starts with the
    // aircraft's is not cut. Example: with aircraft ...\Cub, the path ...\Cub\panel\panel.cfg
    // shows as panel\panel.cfg, and ...\Cub2\panel.cfg is kept whole.
    const std::string whole = shown(path), inside = shown(aircraft / "");
    return whole.rfind(inside, 0) == 0 ? whole.substr(inside.size()) : whole;
}

std::string DialogPlace::words(const Words& words) const {
    // Every path inside the words is shortened the same way as path().
    return worded(words, [this](const FilePath& p) { return path(p); });
}

std::string panel_list(const std::vector<PanelTarget>& targets, const DialogPlace& place) {
    std::string list;
    for (const PanelTarget& target : targets) {
        // The panel.cfg files are joined by ", " in the targets' order; no targets give an empty
        // string.
        list += (list.empty() ? "" : ", ") + place.path(target.cfg);
    }
    return list;
}

namespace {

// What the dialogs offer to mend a refusal.
std::string advice(const Refusal& refusal) {
    // This is the dialogs' counterpart of the console's advice: it never names an option, and
    // kinds not listed add nothing.
    switch (refusal.kind) {
    case RefusalKind::alias:
        return "; choose that aircraft";
    case RefusalKind::nothing_to_install:
        return " (it belongs beside engine_setup)";
    case RefusalKind::window_not_read:
        return ", or choose another window";
    default:
        return "";
    }
}

} // namespace

std::string why_not(const CommandOutcome& outcome, const DialogPlace& place) {
    std::string text;
    for (const PanelOutcome& panel : outcome.panels) {
        const Refusal& refusal = panel.plan.refusal;
        // failed_at indexes the plan's steps. The file named is the one at that step, with
        // "delete" for a remove step and "write" for any other kind.
        if (panel.run.verdict == PlanVerdict::failed) {
            const FileStep& step = panel.plan.steps[panel.run.failed_at];
            text +=
                std::string(step.kind == StepKind::remove ? "cannot delete " : "cannot write ") +
                place.path(step.path) +
                (panel.run.all_back ? "; the panel folder is as it was"
                                    : "; some files could not be put back as they were") +
                "\n";
        } else if (refusal.kind == RefusalKind::no_simulator) {
            text += place.name() +
                    " is outside any simulator: no folder above it holds a Modules folder, so "
                    "no simulator will load this aircraft; copy it into the simulator's "
                    "SimObjects\\Airplanes folder first\n";
        } else if (panel.run.verdict == PlanVerdict::refused) {
            text += place.words(refusal.said) + advice(refusal) + place.words(refusal.rest) + "\n";
        }
    }
    return text;
}

// Only the files a plan changes are listed, each line indented by two spaces; refused panels add
// nothing.
std::string steps_of(const CommandOutcome& outcome, Tense tense, const DialogPlace& place) {
    std::string text;
    for (const PanelOutcome& panel : outcome.panels) {
        for (const FileStep* step : changed_files(panel)) {
            for (const Words& line : step_words(*step, tense)) {
                text += "  " + place.words(line) + "\n";
            }
        }
    }
    return text;
}

std::string notes_of(const CommandOutcome& outcome, Tense tense, const DialogPlace& place) {
    std::string text;
    for (const PanelOutcome& panel : outcome.panels) {
        for (const Note& note : panel.plan.notes_after) {
            // FSUIPC's absence is said only before the change, not in the outcome. The folder
            // shown is the first path's last name followed by Modules.
            if (note.kind == NoteKind::no_fsuipc && tense != Tense::done) {
                text += "  FSUIPC not found in " + shown(note.paths[0].filename() / "Modules") +
                        ": the gauge loads, but starts nothing without it\n";
            } else if (note.kind == NoteKind::users_copy) {
                text += "  " +
                        place.words(Words()
                                    << (tense == Tense::done ? "kept: " : "copy kept afterwards: ")
                                    << path_list(note.paths)) +
                        " (the only copy of the module taken out: keep it while you may want that "
                        "module back)\n";
            } else if (note.kind == NoteKind::left_behind) {
                text += "  " +
                        place.words(Words() << (tense == Tense::done ? "left behind: "
                                                                     : "copies kept afterwards: ")
                                            << path_list(note.paths)) +
                        (tense == Tense::done ? " (the copies engine_setup kept before its changes)"
                                              : " (delete them when you no longer need them)") +
                        "\n";
            }
        }
    }
    return text;
}

// These come from the panel's own notes, not from the plan's after-notes.
std::string modules_left(const CommandOutcome& outcome, Tense tense, const DialogPlace& place) {
    std::string text;
    for (const PanelOutcome& panel : outcome.panels) {
        for (const Note& note : panel.notes) {
            // This line is built for each note before its kind is checked, so each note here is
            // expected to carry a path.
            const std::string left =
                "  " + place.path(note.paths[0]) +
                (tense == Tense::done ? " was left as it was" : " stays as it is");
            // A module that is not ours and one kept are said the same way.
            if (note.kind == NoteKind::module_not_ours || note.kind == NoteKind::module_kept) {
                text += left + ": engine_setup did not put it there\n";
            } else if (note.kind == NoteKind::module_no_line) {
                text += left + ": with no engine_start line in panel.cfg, nothing loads it\n";
            } else if (note.kind == NoteKind::module_unknown) {
                // The record words name the last of the note's paths.
                text += left + ": engine_setup cannot tell whether it put it there (" +
                        place.words(record_words(note.record, note.paths.back())) + ")\n";
            }
        }
    }
    return text;
}

// True at the first panel with a changed file; false when there are no panels.
bool changes_files(const CommandOutcome& outcome) {
    for (const PanelOutcome& panel : outcome.panels) {
        if (!changed_files(panel).empty()) {
            return true;
        }
    }
    return false;
}

// True when any panel's run asks for administrator rights.
bool needs_admin(const CommandOutcome& outcome) {
    for (const PanelOutcome& panel : outcome.panels) {
        if (panel.run.needs_admin) {
            return true;
        }
    }
    return false;
}

// A failed run never counts here, even when its refusal kind matches.
bool refused_for(const CommandOutcome& outcome, RefusalKind kind) {
    for (const PanelOutcome& panel : outcome.panels) {
        if (panel.run.verdict == PlanVerdict::refused && panel.plan.refusal.kind == kind) {
            return true;
        }
    }
    return false;
}

// Each line starts with a newline, so the text can be appended directly to a dialog's last
// sentence.
std::string logs_written(const CommandOutcome& outcome, const DialogPlace& place) {
    std::string text;
    for (const PanelOutcome& panel : outcome.panels) {
        if (log_written(panel)) {
            text += "\nWritten down in " + place.path(panel.target.folder / setup_log_name) + ".";
        }
    }
    return text;
}
