/*
 * Words a CommandOutcome for the console. First come the choice's own lines. Then, for each panel,
 * check writes its findings through word_check, and the other commands write the panel's notes,
 * steps or refusal through word_change. With --all a changing command ends with a one-line summary
 * for each panel folder. A refusal the command line can mend gets advice naming the option to
 * give. run_setup_command runs the command, appends its words and returns the outcome's exit code.
 */
#include "setup/faces/console_words.h"

#include "setup/commands/check.h"
#include "setup/commands/command_table.h"

namespace {

// Every line written to the console ends in a newline here.
void say(std::string* out, const std::string& line) {
    *out += line;
    *out += '\n';
}

// What the command line offers to mend a refusal.
std::string advice(const Refusal& refusal, SetupCommand command) {
    // The advice goes between a refusal's `said` and `rest` words; kinds not listed add nothing.
    switch (refusal.kind) {
    case RefusalKind::alias:
        return std::string("; run engine_setup ") + setup_command_info(command).name +
               " on that aircraft";
    case RefusalKind::nothing_to_install:
        return " (--gau PATH gives another)";
    case RefusalKind::no_window:
    case RefusalKind::not_a_window:
        return "; choose one with --window NAME";
    case RefusalKind::window_not_read:
        return ", or choose another with --window NAME";
    case RefusalKind::newer_module:
        return "; to put the older one in its place, run again with --replace-newer";
    case RefusalKind::folder_unused:
        return "; give engine_setup the aircraft folder, or choose one of those with --panel NAME";
    default:
        return "";
    }
}

// The order is the panel.cfg's path, the panel's notes, then either the refusal, the failure, or
// the plan's steps and after-notes. Under --dry-run these use the "would" tense. A log error, if
// there is one, comes last.
void word_change(const PanelOutcome& panel, SetupCommand command, std::string* out) {
    say(out, "panel.cfg: " + shown(panel.target.cfg));
    for (const Note& note : panel.notes) {
        say(out, worded(note_words(note)));
    }
    const Refusal& refusal = panel.plan.refusal;
    if (panel.run.verdict == PlanVerdict::refused) {
        // Example for newer_module: the refusal's words, then "; to put the older one in its
        // place, run again with --replace-newer", its rest, and "; nothing changed".
        say(out, worded(refusal.said) + advice(refusal, command) + worded(refusal.rest) +
                     "; nothing changed");
    } else if (panel.run.verdict == PlanVerdict::failed) {
        say(out, worded(panel.run.failure));
    } else {
        for (const FileStep& step : panel.plan.steps) {
            for (const Words& line : step_words(step, panel.dry_run ? Tense::would : Tense::done)) {
                say(out, worded(line));
            }
        }
        for (const Note& note : panel.plan.notes_after) {
            say(out, worded(note_words(note, panel.dry_run ? Tense::would : Tense::done)));
        }
    }
    if (!panel.log_error.empty()) {
        say(out, panel.log_error);
    }
}

// Why a panel was refused, in a few words.
std::string short_reason(const Refusal& refusal, SetupCommand command) {
    // Used only in the --all summary. `none` falls through to the empty string at the end,
    // file_trouble is narrowed by the kind of trouble, and `model` is worded by the command.
    switch (refusal.kind) {
    case RefusalKind::none:
        break;
    case RefusalKind::panel_unreadable:
        return "its panel.cfg cannot be read";
    case RefusalKind::alias:
        return "it borrows another aircraft's panel";
    case RefusalKind::html_only:
        return "HTML gauges only";
    case RefusalKind::no_simulator:
        return "outside any simulator";
    case RefusalKind::nothing_to_install:
        return "no engine_start.gau to install";
    case RefusalKind::not_the_module:
        return "the module to install is not engine_start.gau";
    case RefusalKind::line_not_read:
        return "the gauge line there is not read";
    case RefusalKind::no_window:
        return "no such window";
    case RefusalKind::not_a_window:
        return "not a window";
    case RefusalKind::numbering:
        return "the window's gauge lines are not numbered as the simulator reads them";
    case RefusalKind::window_not_read:
        return "the simulator does not open that window";
    case RefusalKind::odd_keys:
        return "gauge keys not written with two digits";
    case RefusalKind::module_unreadable:
        return "the engine_start.gau there cannot be read";
    case RefusalKind::shared_panel:
        return "its panel is shared with another place";
    case RefusalKind::newer_module:
        return "the engine_start.gau there is newer";
    case RefusalKind::log_unreadable:
        return "engine_setup.log cannot be read";
    case RefusalKind::file_trouble:
        switch (refusal.trouble) {
        case FileTrouble::in_use:
            return "a file is in use";
        case FileTrouble::read_only:
            return "a file is read-only";
        case FileTrouble::denied:
            return "Windows protects the folder";
        default:
            return "a file cannot be changed";
        }
    case RefusalKind::aircraft_cfg:
        return "its aircraft.cfg cannot be read";
    case RefusalKind::engines:
        return "it cannot start the aircraft's engines";
    case RefusalKind::folder_unused:
        return "no variation uses that panel folder";
    case RefusalKind::model:
        return command == SetupCommand::install ? "the simulator would still not load the gauge"
                                                : "something of ours would still be there";
    }
    return "";
}

// What the command did to the panel folder, in a word or two.
std::string panel_result(const PanelOutcome& panel, SetupCommand command) {
    // The checks run in order: refusal, failure, no changed file ("unchanged"), remove, then
    // update against install.
    if (panel.run.verdict == PlanVerdict::refused) {
        return "refused: " + short_reason(panel.plan.refusal, command);
    }
    if (panel.run.verdict == PlanVerdict::failed) {
        // all_back tells whether the files the run had changed were restored after the failure.
        return panel.run.all_back ? "failed: nothing changed" : "failed: not all put back";
    }
    if (changed_files(panel).empty()) {
        return "unchanged";
    }
    bool edited = false, replaced = false;
    for (const FileStep* step : changed_files(panel)) {
        edited = edited || step->role == StepRole::panel_edit;
        replaced =
            replaced || (step->role == StepRole::module_in && step->kind == StepKind::replace);
    }
    const bool dry = panel.dry_run;
    if (command == SetupCommand::remove) {
        return dry ? "would remove" : "removed";
    }
    // A replaced module with no panel.cfg edit means the gauge line was already there, so it is an
    // update; any panel edit makes it an install.
    if (replaced && !edited) {
        return dry ? "would update" : "updated";
    }
    return dry ? "would install" : "installed";
}

} // namespace

std::string console_words(const CommandOutcome& outcome) {
    std::string out;
    for (const std::string& line : outcome.choice.lines) {
        say(&out, line);
    }
    const SetupCommand command = outcome.options.command;
    // check with no panel chosen still gives a verdict: "not ready" when no aircraft was found
    // either, otherwise what word_unchosen says of the aircraft.
    if (outcome.choice.targets.empty() && command == SetupCommand::check) {
        if (outcome.choice.aircraft.empty()) {
            say(&out, "verdict: not ready: no panel.cfg chosen");
        } else {
            word_unchosen(outcome.aircraft, &out);
        }
    }
    for (const PanelOutcome& panel : outcome.panels) {
        if (command == SetupCommand::check) {
            // A fresh SetupFindings for each panel; its contents are not used after word_check.
            SetupFindings findings;
            word_check(panel.checked, &findings, &out);
        } else {
            word_change(panel, command, &out);
        }
    }
    // --all: what became of each panel folder, once more in a line each.
    if (outcome.options.all && command != SetupCommand::check && !outcome.panels.empty()) {
        say(&out, outcome.options.dry_run ? "what would become of each panel folder:"
                                          : "what became of each panel folder:");
        for (const PanelOutcome& panel : outcome.panels) {
            say(&out, shown(panel.target.folder) + ": " + panel_result(panel, command));
        }
    }
    return out;
}

int run_setup_command(const SetupOptions& options, std::string* out) {
    const CommandOutcome outcome = run_command(options);
    *out += console_words(outcome);
    return outcome.code;
}
