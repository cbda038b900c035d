/*
 * Builds the double click's offer for a Work: the panels' state in words, the actions the user can
 * take, the fixes and the default button. Each action is first run dry through run_jobs, and
 * offered only when that run ends in setup_done and changes or deletes files; its planned steps
 * become the offer's text. A refusal from the install or remove dry run adds renumbering hints and
 * fixes the dialog can carry out itself.
 */
#include "setup/faces/offer.h"

#include "setup/faces/panel_choices.h"
#include "setup/faces/panel_state.h"
#include "aircraft/command_reads.h"
#include "aircraft/model.h"

namespace {

// The actions offered.
const Action install_action = {SetupCommand::install, "Install", "install", "Installed"};
// Same command as install_action; only its words differ.
const Action update_action = {SetupCommand::install, "Update", "update", "Updated"};
// replace_newer lets the install go over a module newer than the one beside engine_setup.
const Action older_action = {SetupCommand::install, "Replace with older", "install", "Installed",
                             true};
const Action remove_action = {SetupCommand::remove, "Remove", "remove", "Removed"};
// Both take-out actions set remove_any_module, so the remove plan may delete a module engine_setup
// did not put there.
const Action take_out_action = {
    SetupCommand::remove, "Remove, and take out the module", "remove", "Removed", false, true};
const Action take_out_only_action = {
    SetupCommand::remove, "Take out the module", "take out", "Taken out", false, true};

// Whether a plan deletes an engine_start.gau.
bool deletes_module(const CommandOutcome& outcome) {
    // True on the first remove step, in any panel's plan, whose file name matches module_name in
    // any case.
    for (const PanelOutcome& panel : outcome.panels) {
        for (const FileStep& step : panel.plan.steps) {
            if (step.kind == StepKind::remove &&
                same_name(step.path.filename().u8string(), std::string(module_name))) {
                return true;
            }
        }
    }
    return false;
}

// Whether a remove leaves a module engine_setup did not put there.
bool leaves_module(const CommandOutcome& removing) {
    // A default DialogPlace is enough: only whether any text comes back matters.
    return !modules_left(removing, Tense::to_do, DialogPlace()).empty();
}

} // namespace

Offer make_offer(const Work& work, bool can_elevate) {
    Offer offer;
    const DialogPlace& place = work.place;
    offer.text = place.name() + ": " + panel_list(work.targets(), place) + "\n" + work.left_out;

    // installed_all holds only if every job's panel is installed; the other three turn true if any
    // one panel says so.
    bool installed_all = true, any_ours = false, newer = false, stale = false;
    std::string state;
    for (const Job& job : work.jobs) {
        const CheckFacts facts = gather_check(work.options, work.every, job.target);
        const PanelState panel = panel_state(facts, place);
        installed_all = installed_all && panel.installed;
        any_ours = any_ours || !nothing_of_ours(facts);
        newer = newer || panel.newer;
        stale = stale || panel.other_module;
        // Each panel's words get its panel.cfg path first only when several jobs share the text.
        state += (work.jobs.size() > 1 ? place.path(job.target.cfg) + ": " : "") + panel.said;
    }
    offer.text += state;

    // newer wins: with two panels, one holding a newer module, the button is "Replace with older"
    // even if both are installed.
    const Action install = newer                    ? older_action
                           : installed_all && stale ? update_action
                                                    : install_action;
    // The install dry run uses older_action whichever install button is shown, so replace_newer is
    // set for it.
    const CommandOutcome installing = run_jobs(work, older_action, true);
    const CommandOutcome removing = run_jobs(work, remove_action, true);
    const bool install_ok = installing.code == setup_done && changes_files(installing);
    // Install where it changes something: the gauge added, the module put in or updated.
    if (install_ok) {
        offer.actions.push_back(install);
        offer.text += std::string("\n") + install.button + " would:\n" +
                      steps_of(installing, Tense::to_do, place) +
                      notes_of(installing, Tense::to_do, place);
    } else if (installing.code != setup_done && (!installed_all || stale)) {
        offer.text += "\nengine_start cannot be " +
                      std::string(installed_all ? "updated" : "installed") + ":\n" +
                      why_not(installing, place);
    }
    const bool remove_ok = any_ours && removing.code == setup_done && changes_files(removing);
    if (remove_ok) {
        offer.actions.push_back(remove_action);
        offer.text += "\nRemove would:\n" + steps_of(removing, Tense::to_do, place) +
                      modules_left(removing, Tense::to_do, place) +
                      notes_of(removing, Tense::to_do, place);
    }
    // The take-out action is offered only when its own dry run plans deleting the module.
    if (leaves_module(removing)) {
        // Kept unless the user asks: then taken out, a copy kept first.
        const Action& take_out = remove_ok ? take_out_action : take_out_only_action;
        const CommandOutcome taking = run_jobs(work, take_out, true);
        if (taking.code == setup_done && deletes_module(taking)) {
            offer.actions.push_back(take_out);
            offer.text += (remove_ok ? ""
                                     : "\nNothing of engine_setup's to remove here:\n" +
                                           modules_left(removing, Tense::to_do, place)) +
                          "\n\"" + take_out.button + "\" would:\n" +
                          steps_of(taking, Tense::to_do, place);
        }
    }
    // Enter presses the action that installs or updates, never one that deletes nor one that
    // goes back to an older module.
    for (std::size_t i = 0; i < offer.actions.size(); ++i) {
        // Only install and update qualify, since older_action sets replace_newer; the last one
        // found wins.
        const Action& action = offer.actions[i];
        if (action.command == SetupCommand::install && !action.replace_newer) {
            offer.default_button = static_cast<int>(i);
        }
    }

    // Refusals the user can mend here.
    const CommandOutcome& refused_one = installed_all && !stale ? removing : installing;
    if (refused_for(refused_one, RefusalKind::numbering) ||
        refused_for(refused_one, RefusalKind::window_not_read) ||
        refused_for(refused_one, RefusalKind::no_window) ||
        refused_for(refused_one, RefusalKind::not_a_window)) {
        bool other_window = false;
        for (const Job& job : work.jobs) {
            const std::string lines =
                lines_to_renumber(job.target, job.window.empty() ? "Window00" : job.window);
            offer.text += lines.empty() ? ""
                                        : "\nTo put the numbering right, renumber in " +
                                              place.path(job.target.cfg) + ":\n" + lines;
            // "Choose another window" appears if any job's panel lists more than one window.
            other_window = other_window || look_at(job.target).windows.size() > 1;
        }
        if (other_window) {
            offer.fixes.push_back({"Choose another window", Fix::other_window});
        }
    }
    if (offer.actions.empty() && work.every.targets.size() > 1) {
        offer.fixes.push_back({"Choose another panel", Fix::other_panel});
    }
    if (offer.actions.empty() && needs_admin(refused_one) && can_elevate) {
        offer.text += "\nWindows lets only an administrator change this folder.\n";
        offer.fixes.push_back({"Run as administrator", Fix::administrator});
    }
    // Fixes follow the actions, so with no actions index 0 is the first fix.
    if (offer.default_button < 0 && offer.actions.empty() && !offer.fixes.empty()) {
        offer.default_button = 0; // a fix deletes nothing
    }
    return offer;
}
