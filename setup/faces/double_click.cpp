#include "setup/faces/double_click.h"

#include <algorithm>

#include "setup/commands/check.h"
#include "setup/reading/command_reads.h"
#include "setup/commands/command_table.h"
#include "setup/faces/last_folder.h"
#include "setup/changes/setup_log.h"

namespace {

constexpr const char* another = "\n\nWork on another aircraft?";

// One round's place: the aircraft, its panels, and the module beside the program.
struct Place {
    FilePath aircraft;
    FilePath shipped; // the engine_start.gau to install
    std::vector<PanelTarget> targets;

    // A path as the dialogs show it: below the aircraft from its panel folder on
    // (panel.2d\panel.cfg), the module to install by its name, the aircraft by its name.
    std::string path(const FilePath& path) const {
        if (path == shipped || path == aircraft) {
            return path.filename().u8string();
        }
        const std::string whole = shown(path), inside = shown(aircraft / "");
        return whole.rfind(inside, 0) == 0 ? whole.substr(inside.size()) : whole;
    }
    std::string words(const Words& words) const {
        return worded(words, [this](const FilePath& p) { return path(p); });
    }
};

// What the dialogs offer to mend a refusal.
std::string advice(const Refusal& refusal) {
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

// Why a command would not (or did not) change the panels, a line each.
std::string why_not(const CommandOutcome& outcome, const Place& place) {
    std::string text;
    for (const PanelOutcome& panel : outcome.panels) {
        const Refusal& refusal = panel.plan.refusal;
        if (panel.run.verdict == PlanVerdict::failed) {
            const FileStep& step = panel.plan.steps[panel.run.failed_at];
            text +=
                std::string(step.kind == StepKind::remove ? "cannot delete " : "cannot write ") +
                place.path(step.path) +
                (panel.run.all_back ? "; the panel folder is as it was"
                                    : "; some files could not be put back as they were") +
                "\n";
        } else if (refusal.kind == RefusalKind::no_simulator) {
            text += place.words(Words() << place.aircraft) +
                    " is outside any simulator: no folder above it holds a Modules folder, so "
                    "no simulator will load this aircraft; copy it into the simulator's "
                    "SimObjects\\Airplanes folder first\n";
        } else if (panel.run.verdict == PlanVerdict::refused) {
            text += place.words(refusal.said) + advice(refusal) + place.words(refusal.rest) + "\n";
        }
    }
    return text;
}

// The steps of a command's plans, a line each, in the tense asked for.
std::string steps_of(const CommandOutcome& outcome, Tense tense, const Place& place) {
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

// The notes a command's plans leave for after their steps, in the dialogs' words.
std::string notes_after(const CommandOutcome& outcome, const Place& place) {
    std::string text;
    for (const PanelOutcome& panel : outcome.panels) {
        for (const Note& note : panel.plan.notes_after) {
            if (note.kind == NoteKind::no_fsuipc) {
                text += "  " + place.words(Words() << "FSUIPC not found in " << note.paths[0]) +
                        "\\Modules: the gauge loads, but starts nothing without it\n";
            } else if (note.kind == NoteKind::left_behind) {
                text += "  " + place.words(Words() << "left behind: " << path_list(note.paths)) +
                        " (the copies engine_setup kept before its changes)\n";
            }
        }
    }
    return text;
}

bool changes_files(const CommandOutcome& outcome) {
    for (const PanelOutcome& panel : outcome.panels) {
        if (!changed_files(panel).empty()) {
            return true;
        }
    }
    return false;
}

bool needs_admin(const CommandOutcome& outcome) {
    for (const PanelOutcome& panel : outcome.panels) {
        if (panel.run.needs_admin) {
            return true;
        }
    }
    return false;
}

// What stands between the gauge and Ctrl+E once it is installed, as check finds it.
std::string still_to_do(const SetupOptions& options, const PanelChoice& choice,
                        const Place& place) {
    std::vector<std::string> lines;
    for (const PanelTarget& target : place.targets) {
        const CheckFacts facts = gather_check(options, choice, target);
        auto add = [&](const std::string& line) {
            if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
                lines.push_back(line);
            }
        };
        if (facts.line.state != GaugeLine::read) {
            add("the simulator will not read the gauge line in " + place.path(target.cfg));
        }
        if (facts.module.found != ModuleFound::read) {
            add("the simulator finds no engine_start.gau it can read");
        }
        if (facts.simulator.folder.empty()) {
            add("the simulator's folder is not found");
        } else if (facts.simulator.fsuipc.empty()) {
            add("FSUIPC is missing: without it in the simulator's Modules folder, Ctrl+E starts "
                "nothing");
        }
    }
    std::string text;
    for (const std::string& line : lines) {
        text += "  " + line + "\n";
    }
    return text;
}

// A panel as it stands, before anything is offered.
struct PanelLook {
    bool installed = false;           // a gauge line of ours
    bool has_main_window = false;     // [Window00] is read by the simulator
    std::vector<std::string> windows; // the windows the simulator reads
};

PanelLook look_at(const PanelTarget& target) {
    PanelLook look;
    std::string bytes, error;
    if (read_file(target.cfg, panel_max_bytes, &bytes, &error) == ReadResult::ok) {
        const PanelText text = read_panel(bytes);
        if (text.problem.empty()) {
            for (const std::string& window : panel_windows(text)) {
                if (window_listed(text, window)) {
                    look.windows.push_back(window);
                    look.has_main_window = look.has_main_window || same_name(window, "Window00");
                }
            }
            for (const PanelSection& section : text.sections) {
                for (const GaugeEntry& gauge : section.gauges) {
                    look.installed = look.installed || gauge.ours;
                }
            }
        }
    }
    return look;
}

struct Round {
    bool cancelled = false; // back to the folder dialog, with nothing said
    DialogIcon icon = DialogIcon::information;
    std::string text;
    int code = setup_done;
    bool handed_over = false; // engine_setup started again as administrator goes on from here
};

Round cancelled_round() {
    Round round;
    round.cancelled = true;
    return round;
}

Round refused(const std::string& text) {
    return {false, DialogIcon::warning, text, setup_not_done};
}

std::string panel_list(const Place& place) {
    std::string list;
    for (const PanelTarget& target : place.targets) {
        list += (list.empty() ? "" : ", ") + place.path(target.cfg);
    }
    return list;
}

// Windows protects the folder: engine_setup offered again with an administrator's rights.
Round offer_administrator(const SetupDialogs& dialogs, const std::string& why) {
    if (dialogs.offer(why + "\n\nWindows lets only an administrator change this folder.",
                      {"Run as administrator"}, 0) != 0) {
        return cancelled_round();
    }
    if (!dialogs.run_as_administrator()) {
        return {false, DialogIcon::error, "Windows did not start engine_setup as administrator.",
                setup_not_done};
    }
    Round round;
    round.handed_over = true;
    return round;
}

// What the user can have done: a command, and its words on the button and in the outcome.
struct Action {
    SetupCommand command;
    const char* button;
    const char* verb; // "update"
    const char* done; // "Updated"
};

constexpr Action install_action = {SetupCommand::install, "Install", "install", "Installed"};
constexpr Action update_action = {SetupCommand::install, "Update", "update", "Updated"};
constexpr Action remove_action = {SetupCommand::remove, "Remove", "remove", "Removed"};

// Runs the action the user chose and words its outcome, the verdict first.
Round act(const SetupDialogs& dialogs, SetupOptions options, const Action& action,
          const Place& place) {
    options.dry_run = false;
    options.command = action.command;
    const CommandOutcome outcome = run_command(options);
    const bool installing = action.command == SetupCommand::install;
    Round round;
    round.code = outcome.code;
    if (outcome.code != setup_done) {
        round.icon = DialogIcon::error;
        round.text = std::string("Could not ") + action.verb + " in " + panel_list(place) +
                     ":\n\n" + why_not(outcome, place);
        if (needs_admin(outcome) && dialogs.run_as_administrator) {
            return offer_administrator(dialogs, round.text);
        }
        return round;
    }
    round.text = std::string(action.done) + ": engine_start " + (installing ? "in " : "from ") +
                 panel_list(place) + ".\n\n" + steps_of(outcome, Tense::done, place) +
                 notes_after(outcome, place);
    if (installing) {
        const std::string more = still_to_do(options, outcome.choice, place);
        round.text += more.empty() ? "" : "\nStill to do:\n" + more;
    }
    for (const PanelOutcome& panel : outcome.panels) {
        if (log_written(panel)) {
            round.text +=
                "\nWritten down in " + place.path(panel.target.folder / setup_log_name) + ".";
        }
    }
    return round;
}

Round work_on(const SetupDialogs& dialogs, const std::string& folder, const std::string& gau) {
    SetupOptions options;
    options.place = folder;
    options.gau = gau;
    const PanelChoice every = choose_panels(path_from_utf8(folder), "", true);
    Place place{every.aircraft, shipped_gau(options), every.targets};
    if (every.targets.empty()) {
        return refused("Nothing to do here: no panel folder with a panel.cfg in " +
                       place.path(every.aircraft) +
                       ".\n\nChoose the aircraft's folder (the one that holds aircraft.cfg), or "
                       "the panel folder itself.");
    }
    if (every.targets.size() > 1) {
        std::vector<std::string> items;
        for (const PanelTarget& target : every.targets) {
            items.push_back(target.folder.filename().u8string());
        }
        items.push_back("All of them");
        const int picked =
            dialogs.pick("The variations of " + place.aircraft.filename().u8string() + " use " +
                             std::to_string(every.targets.size()) +
                             " panel folders. Which one should engine_setup work on?",
                         items);
        if (picked < 0 || picked >= static_cast<int>(items.size())) {
            return cancelled_round();
        }
        if (picked + 1 == static_cast<int>(items.size())) {
            options.all = true;
        } else {
            options.panel = items[picked];
            place.targets = {every.targets[picked]};
        }
    }

    bool installed_all = true, installed_any = false;
    for (const PanelTarget& target : place.targets) {
        const PanelLook look = look_at(target);
        installed_all = installed_all && look.installed;
        installed_any = installed_any || look.installed;
        if (look.installed || look.has_main_window || look.windows.empty()) {
            continue;
        }
        // No [Window00] for the gauge: one of the windows the simulator reads.
        if (place.targets.size() > 1) {
            return refused(place.path(target.cfg) +
                           " has no [Window00], the main window.\n\nChoose " +
                           target.folder.filename().u8string() +
                           " alone, and then pick the window to put the gauge in.");
        }
        const int picked =
            dialogs.pick(place.path(target.cfg) + " has no [Window00], the main window. Pick the "
                                                  "window to put the gauge in:",
                         look.windows);
        if (picked < 0 || picked >= static_cast<int>(look.windows.size())) {
            return cancelled_round();
        }
        options.window = look.windows[picked];
    }

    // The plans of both commands: whether each would change anything, and whether the real run
    // would succeed (the plan foresees what it would meet).
    options.dry_run = true;
    options.command = SetupCommand::install;
    const CommandOutcome installing = run_command(options);
    options.command = SetupCommand::remove;
    const CommandOutcome removing = run_command(options);
    const bool install_ok = installing.code == setup_done;
    const bool remove_ok = removing.code == setup_done;
    // Installed with other bytes in the module than the one to install: an update.
    const bool stale = installed_all && install_ok && changes_files(installing);

    std::vector<const Action*> actions;
    std::string text = place.aircraft.filename().u8string() + ": " + panel_list(place) + "\n";
    if (!installed_all) {
        text += installed_any ? "engine_start is in some of these panels, not in all.\n"
                              : "engine_start is not installed.\n";
    } else if (stale) {
        text += "engine_start is installed, but the engine_start.gau there is not the one "
                "beside engine_setup.\n";
    } else if (!install_ok) {
        text += "engine_start is installed, but:\n" + why_not(installing, place);
    } else {
        text += "engine_start is installed, and up to date.\n";
    }
    if (install_ok && (!installed_all || stale)) {
        actions.push_back(installed_all ? &update_action : &install_action);
        text += std::string("\n") + actions.back()->button + " would:\n" +
                steps_of(installing, Tense::to_do, place) + notes_after(installing, place);
    }
    if (remove_ok && changes_files(removing)) {
        actions.push_back(&remove_action);
        text += "\nRemove would:\n" + steps_of(removing, Tense::to_do, place);
    }
    if (actions.empty()) {
        const bool install_refused = !installed_all || stale;
        const CommandOutcome& outcome = install_refused ? installing : removing;
        const std::string why =
            std::string(install_refused ? "engine_start cannot be installed in "
                                        : "engine_start cannot be removed from ") +
            panel_list(place) + ":\n" + why_not(outcome, place) + "\nNothing was changed.";
        if (!needs_admin(outcome) || !dialogs.run_as_administrator) {
            return refused(why);
        }
        return offer_administrator(dialogs, why);
    }
    std::vector<std::string> buttons;
    for (const Action* action : actions) {
        buttons.push_back(action->button);
    }
    // Enter presses the first action that deletes nothing; Cancel when there is none.
    int default_action = -1;
    for (std::size_t i = 0; i < actions.size() && default_action < 0; ++i) {
        default_action = actions[i]->command == SetupCommand::remove ? -1 : static_cast<int>(i);
    }
    const int chosen = dialogs.offer(text, buttons, default_action);
    if (chosen < 0 || chosen >= static_cast<int>(actions.size())) {
        return cancelled_round();
    }
    return act(dialogs, options, *actions[chosen], place);
}

} // namespace

int run_double_click(const SetupDialogs& dialogs, const std::string& gau) {
    int code = setup_done;
    for (;;) {
        std::string folder;
        if (!dialogs.choose_folder(remembered_folder(), &folder)) {
            return code;
        }
        remember_folder(path_from_utf8(folder));
        const Round round = work_on(dialogs, folder, gau);
        if (round.cancelled) {
            continue;
        }
        if (round.handed_over) {
            return code;
        }
        code = round.code;
        if (!dialogs.outcome(round.icon, round.text + another)) {
            return code;
        }
    }
}
