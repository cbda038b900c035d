/*
 * Runs one command over every panel a place names and collects a CommandOutcome. run_on_panels
 * chooses the panels, then calls the per-panel function (check here, install_panel or
 * remove_panel) once per target with a Place pointing into a fresh PanelOutcome. For install and
 * remove it turns each panel's verdict into a code and, on a real run that is not done, adds the
 * refusal or failure to that panel folder's log. The command's code is the largest of the panel
 * codes.
 */
#include "setup/commands/commands.h"

#include <algorithm>
#include <vector>

#include "setup/changes/setup_log.h"
#include "setup/commands/check.h"
#include "setup/commands/install.h"
#include "setup/commands/remove.h"

namespace {

// check gathers the facts; the faces word them.
void check(const Place& place) {
    PanelOutcome& outcome = *place.outcome;
    outcome.checked = gather_check(place.options, place.choice, place.target());
    outcome.code = check_code(outcome.checked);
    // A gauge line of ours counts as installed whether or not the simulator reads it.
    outcome.installed = outcome.checked.line.state == GaugeLine::read ||
                        outcome.checked.line.state == GaugeLine::not_read;
}

// What a refused or failed run says in the panel folder's log.
std::vector<Words> said_for_log(const PanelOutcome& outcome) {
    std::vector<Words> said;
    for (const Note& note : outcome.notes) {
        said.push_back(note_words(note));
    }
    const Refusal& refusal = outcome.plan.refusal;
    // A failed run says its own failure text; anything else not done says the refusal's two parts
    // joined.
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
        // With no panel chosen, only check reads the aircraft, so its engines can still be
        // reported; the code is setup_not_done either way.
        if (command == check && !outcome.choice.aircraft.empty()) {
            outcome.aircraft = read_aircraft(outcome.choice.aircraft);
        }
        return outcome;
    }
    for (const PanelTarget& target : outcome.choice.targets) {
        outcome.panels.emplace_back();
        // The Place points at this element only during this pass of the loop, before the next
        // emplace_back can move the vector's elements.
        PanelOutcome& panel = outcome.panels.back();
        panel.target = target;
        panel.dry_run = options.dry_run;
        command(Place{options, outcome.choice, typed, &panel});
        if (command != check) {
            panel.code = panel.run.verdict == PlanVerdict::done ? setup_done : setup_not_done;
            if (!options.dry_run && panel.code != setup_done) {
                // Looked up before log_refusal, so logged is true only when the log was already
                // there; a log that this refusal creates leaves logged false.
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
    return run_on_panels(options, typed, install_panel);
}

CommandOutcome check_command(const SetupOptions& options, const std::string& typed) {
    return run_on_panels(options, typed, check);
}

CommandOutcome remove_command(const SetupOptions& options, const std::string& typed) {
    return run_on_panels(options, typed, remove_panel);
}
