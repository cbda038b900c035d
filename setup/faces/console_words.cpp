#include "setup/faces/console_words.h"

#include "setup/commands/command_table.h"

namespace {

void say(std::string* out, const std::string& line) {
    *out += line;
    *out += '\n';
}

// What the command line offers to mend a refusal.
std::string advice(const Refusal& refusal, SetupCommand command) {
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
    default:
        return "";
    }
}

void word_change(const PanelOutcome& panel, SetupCommand command, std::string* out) {
    say(out, "panel.cfg: " + shown(panel.target.cfg));
    for (const Note& note : panel.notes) {
        say(out, worded(note_words(note)));
    }
    const Refusal& refusal = panel.plan.refusal;
    if (panel.run.verdict == PlanVerdict::refused) {
        say(out, worded(refusal.said) + advice(refusal, command) + worded(refusal.rest) +
                     (refusal.kind == RefusalKind::panel_unreadable ? "" : "; nothing changed"));
    } else if (panel.run.verdict == PlanVerdict::failed) {
        say(out, worded(panel.run.failure));
    } else {
        for (const FileStep& step : panel.plan.steps) {
            for (const Words& line : step_words(step, panel.dry_run ? Tense::would : Tense::done)) {
                say(out, worded(line));
            }
        }
        for (const Note& note : panel.plan.notes_after) {
            say(out, worded(note_words(note)));
        }
    }
    if (!panel.log_error.empty()) {
        say(out, panel.log_error);
    }
}

} // namespace

std::string console_words(const CommandOutcome& outcome) {
    std::string out;
    for (const std::string& line : outcome.choice.lines) {
        say(&out, line);
    }
    const SetupCommand command = outcome.options.command;
    if (outcome.choice.targets.empty() && command == SetupCommand::check) {
        say(&out, "verdict: not ready: no panel.cfg chosen");
    }
    for (const PanelOutcome& panel : outcome.panels) {
        if (command == SetupCommand::check) {
            out += panel.checked;
        } else {
            word_change(panel, command, &out);
        }
    }
    return out;
}

int run_setup_command(const SetupOptions& options, std::string* out) {
    const CommandOutcome outcome = run_command(options);
    *out += console_words(outcome);
    return outcome.code;
}
