/*
 * Walks the user through one aircraft at a time and returns an exit code. run_double_click asks
 * for a folder and hands it to work_on. work_on settles the simulator's folder, has prepare_jobs
 * pick and vet the panels, then loops on the offer until the user picks an action, which act runs
 * and words. A fix instead changes the jobs and shows the offer again. Each pass comes back as a
 * Round that tells the outer loop whether to show an outcome, ask again quietly or stop.
 */
#include "setup/faces/double_click.h"

#include <algorithm>

#include "setup/commands/command_table.h"
#include "setup/faces/dialog_words.h"
#include "setup/faces/offer.h"
#include "setup/faces/last_folder.h"
#include "setup/faces/panel_choices.h"
#include "setup/faces/panel_state.h"
#include "aircraft/command_reads.h"
#include "aircraft/model.h"

namespace {

// Added to every outcome text, because the outcome dialog's answer decides whether the folder
// dialog opens again.
constexpr const char* another = "\n\nWork on another aircraft?";

// What one aircraft's dialogs end in: a cancelled round returns to the folder dialog, a
// handed-over one ends the program, and any other shows icon and text and keeps the code.
struct Round {
    bool cancelled = false; // back to the folder dialog, with nothing said
    DialogIcon icon = DialogIcon::information;
    std::string text;
    // Defaults to setup_done, which run_double_click records only for rounds it shows.
    int code = setup_done;
    // When set, run_double_click returns at once with the code it already had and shows nothing.
    bool handed_over = false; // engine_setup started again as administrator goes on from here
};

Round cancelled_round() {
    Round round;
    round.cancelled = true;
    return round;
}

// The fields fill in declaration order, so cancelled and handed_over stay false.
Round refused(const std::string& text) {
    return {false, DialogIcon::warning, text, setup_not_done};
}

// Windows protects the folder: engine_setup offered again with an administrator's rights.
Round offer_administrator(const SetupDialogs& dialogs, const std::string& why) {
    // The only button is index 0, so Cancel (-1) or any other answer ends the round quietly.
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

// Runs the action the user chose and words its outcome, the verdict first.
Round act(const SetupDialogs& dialogs, const Work& work, const Action& action) {
    // The outcome's code goes into the round on both the failure and the success path.
    const CommandOutcome outcome = run_jobs(work, action, false);
    const bool installing = action.command == SetupCommand::install;
    Round round;
    round.code = outcome.code;
    if (outcome.code != setup_done) {
        round.icon = DialogIcon::error;
        round.text = std::string("Could not ") + action.verb + " in " + work.where() + ":\n\n" +
                     why_not(outcome, work.place) + logs_written(outcome, work.place);
        // Offered only when a relaunch function exists; the failure text then becomes the offer's
        // reason and is not shown as an outcome.
        if (needs_admin(outcome) && dialogs.run_as_administrator) {
            return offer_administrator(dialogs, round.text);
        }
        return round;
    }
    // Install reads "in" the aircraft's place and every other action "from" it.
    round.text = std::string(action.done) + ": engine_start " + (installing ? "in " : "from ") +
                 work.where() + ".\n\n" + steps_of(outcome, Tense::done, work.place) +
                 modules_left(outcome, Tense::done, work.place) +
                 notes_of(outcome, Tense::done, work.place);
    if (installing) {
        std::vector<std::string> lines;
        // The model of each folder as the change left it, carried in the outcome.
        for (const PanelOutcome& panel : outcome.panels) {
            for (const std::string& line : not_ready(panel.checked)) {
                // Lines repeated across panels are kept once, in first-seen order: two panels both
                // reporting the same line give one entry.
                if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
                    lines.push_back(line);
                }
            }
        }
        std::string more;
        for (const std::string& line : lines) {
            more += "  " + line + "\n";
        }
        // The heading appears only when at least one line is still to do.
        round.text += more.empty() ? "" : "\nStill to do:\n" + more;
    }
    // Logs come last on the success path, after the still-to-do list.
    round.text += logs_written(outcome, work.place);
    return round;
}

// ---- Before the offer: the simulator, the panels, their windows --------------------------------

// An aircraft outside the simulator's folder: the simulator's folder asked for, as --simulator
// names it. False when the user cancels.
bool find_simulator_folder(const SetupDialogs& dialogs, Work* work) {
    // Repeats until simulator_of finds a simulator. Each chosen folder goes into options.simulator
    // and is checked again, so a wrong choice brings back the second wording.
    for (;;) {
        std::string why;
        if (!simulator_of(work->options, work->every, &why).empty()) {
            return true;
        }
        const std::string text =
            work->options.simulator.empty()
                ? work->place.name() +
                      " is kept outside the simulator's folder, so engine_setup cannot tell "
                      "which simulator flies it.\n\nChoose the simulator's folder (the one that "
                      "holds Modules and SimObjects), and engine_setup goes on."
                : work->place.path(path_from_utf8(work->options.simulator)) +
                      " holds no Modules folder: it is not the simulator's folder.\n\nChoose "
                      "the simulator's own folder, the one that holds Modules and SimObjects.";
        std::string folder;
        // The folder dialog opens only if the offer's button was pressed, and it starts at the
        // aircraft's parent folder.
        if (dialogs.offer(text, {"Choose the simulator's folder"}, 0) != 0 ||
            !dialogs.choose_folder("Choose the simulator's folder: the one that holds Modules and "
                                   "SimObjects.",
                                   shown(work->place.aircraft.parent_path()), &folder)) {
            return false;
        }
        work->options.simulator = folder;
    }
}

// The panel folders to work on: the one there is, or the ones the user picks. False when the
// user cancels.
bool pick_panels(const SetupDialogs& dialogs, Work* work) {
    const std::vector<PanelTarget>& targets = work->every.targets;
    // With a single panel folder no list is shown and its window is left empty.
    if (targets.size() == 1) {
        work->jobs = {{targets[0], ""}};
        return true;
    }
    std::vector<std::string> items = panel_items(work->place.aircraft, targets);
    // The extra last item means every target: with 3 targets, item 3 takes all three, and item 1
    // takes targets[1] alone.
    items.push_back("All of them");
    const int picked = dialogs.pick(
        "The variations of " + work->place.name() + " use " + std::to_string(targets.size()) +
            " panel folders. Which one should engine_setup work on? Only the variations that "
            "use it will have the gauge; the others will not.",
        items);
    // An index outside the list counts as a cancel.
    if (picked < 0 || picked >= static_cast<int>(items.size())) {
        return false;
    }
    // Jobs are cleared only after a valid pick, so a cancel leaves the earlier jobs as they were.
    work->jobs.clear();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (picked + 1 == static_cast<int>(items.size()) || static_cast<int>(i) == picked) {
            work->jobs.push_back({targets[i], ""});
        }
    }
    return true;
}

// A window for the gauge in `job`'s panel, from the windows the simulator reads. False when the
// user cancels.
// `refused`: a window already refused, not offered again.
bool pick_window(const SetupDialogs& dialogs, const std::string& why, Job* job,
                 const std::string& refused = "") {
    const PanelLook look = look_at(job->target);
    std::vector<std::string> windows, items;
    // windows and items are filtered in step, so the picked index names the same window in both
    // lists.
    for (std::size_t i = 0; i < look.windows.size(); ++i) {
        if (refused.empty() || !same_name(look.windows[i], refused)) {
            windows.push_back(look.windows[i]);
            items.push_back(look.items[i]);
        }
    }
    const int picked = dialogs.pick(why + " Pick the window to put the gauge in:", items);
    if (picked < 0 || picked >= static_cast<int>(windows.size())) {
        return false;
    }
    job->window = windows[picked];
    return true;
}

// Declared ahead because prepare_jobs may start over on the aircraft whose panel an alias borrows.
Round work_on(const SetupDialogs& dialogs, const std::string& folder, const std::string& gau,
              int depth);

// The panels picked, each looked at: the ones engine_setup cannot work on said at once (HTML
// gauges only; another aircraft's panel borrowed, that aircraft offered instead), a window asked
// for where there is no [Window00]. A round to end with, or none to go on.
bool prepare_jobs(const SetupDialogs& dialogs, Work* work, int depth, Round* end) {
    *end = cancelled_round();
    if (!pick_panels(dialogs, work)) {
        return false;
    }
    std::vector<Job> jobs;
    // Cleared so that running again for Fix::other_panel does not pile up notes from the earlier
    // pass.
    work->left_out.clear();
    for (Job& job : work->jobs) {
        const PanelLook look = look_at(job.target);
        const CheckFacts facts = gather_check(work->options, work->every, job.target);
        const std::string cfg = work->place.path(job.target.cfg);
        if (!facts.asked.alias.empty()) {
            const FilePath other = facts.aliased.where.folder.parent_path();
            const std::string name = other.filename().u8string();
            const std::string said =
                cfg + " borrows the panel of " + facts.asked.alias +
                ": the simulator loads that aircraft's panel" +
                (facts.aliased.where.cfg.empty() ? ", which is not there" : "");
            // Another aircraft is offered only for a lone job whose borrowed panel exists, and
            // only at depth 0, so at most one hop is made. Declining leaves the cancelled round.
            if (work->jobs.size() == 1 && !facts.aliased.where.cfg.empty() && depth == 0) {
                if (dialogs.offer(said +
                                      ", so the gauge goes there, and counts for both.\n\n"
                                      "Work on " +
                                      name + " instead?",
                                  {"Work on " + name}, 0) == 0) {
                    *end = work_on(dialogs, shown(other), work->options.gau, depth + 1);
                }
                return false;
            }
            // A lone job is refused; with several jobs, this one is left out and noted.
            if (work->jobs.size() == 1) {
                *end = refused(work->place.name() + ": " + said + ".\n\nNothing was changed.");
                return false;
            }
            work->left_out += "Left out: " + said + ".\n";
        } else if (look.html_only) {
            const std::string said =
                cfg + " holds only HTML gauges: the panel is made for a simulator that loads no "
                      ".gau module, and engine_start cannot work in it";
            if (work->jobs.size() == 1) {
                *end = refused(work->place.name() + ": " + said + ".\n\nNothing was changed.");
                return false;
            }
            work->left_out += "Left out: " + said + ".\n";
        } else {
            // The reason follows what the panel lacks: no [Window Titles] at all, titles without
            // Window00 listed, or no [Window00] section.
            const std::string no_main =
                !look.has_titles ? cfg + " has no [Window Titles], so the simulator opens none "
                                         "of its [WindowNN] windows."
                : look.has_window00
                    ? cfg + " lists no Window00 in [Window Titles], so the simulator never "
                            "opens [Window00], the main window."
                    : cfg + " has no [Window00], the main window.";
            // A window is asked for only when the panel was read, holds no gauge yet, has no main
            // window and lists some windows; otherwise the job is kept as it stands.
            if (look.read && !look.installed && !look.has_main_window && !look.windows.empty() &&
                !pick_window(dialogs, no_main, &job)) {
                return false;
            }
            jobs.push_back(job);
        }
    }
    // When every panel was left out, the notes become the refusal.
    if (jobs.empty()) {
        *end = refused(work->place.name() + ":\n" + work->left_out + "\nNothing was changed.");
        return false;
    }
    work->jobs = jobs;
    return true;
}

Round work_on(const SetupDialogs& dialogs, const std::string& folder, const std::string& gau,
              int depth) {
    Work work;
    work.options.place = folder;
    work.options.gau = gau;
    work.options.gau_shipped = true;
    work.every = choose_panels(path_from_utf8(folder), "", true);
    work.place = {work.every.aircraft, shipped_gau(work.options)};
    // A folder without panels is refused before any other dialog opens.
    if (work.every.targets.empty()) {
        return refused("Nothing to do here: no panel folder with a panel.cfg in " +
                       work.place.path(work.every.aircraft) +
                       ".\n\nChoose the aircraft's folder (the one that holds aircraft.cfg), or "
                       "the panel folder itself.");
    }
    Round end;
    if (!find_simulator_folder(dialogs, &work)) {
        return cancelled_round();
    }
    // On false, prepare_jobs has already put the round to end with in `end`.
    if (!prepare_jobs(dialogs, &work, depth, &end)) {
        return end;
    }

    for (;;) {
        const Offer offer = make_offer(work, static_cast<bool>(dialogs.run_as_administrator));
        // Actions come first and fixes after, so an index below the action count is an action:
        // with 2 actions and 1 fix, button 2 is fixes[0].
        std::vector<std::string> buttons;
        for (const Action& action : offer.actions) {
            buttons.push_back(action.button);
        }
        for (const auto& fix : offer.fixes) {
            buttons.push_back(fix.first);
        }
        // With nothing to press, the offer's text is shown as a refusal.
        if (buttons.empty()) {
            return refused(offer.text + "\nNothing was changed.");
        }
        const int chosen = dialogs.offer(offer.text, buttons, offer.default_button);
        if (chosen < 0 || chosen >= static_cast<int>(buttons.size())) {
            return cancelled_round();
        }
        if (chosen < static_cast<int>(offer.actions.size())) {
            return act(dialogs, work, offer.actions[chosen]);
        }
        switch (offer.fixes[chosen - offer.actions.size()].second) {
        // Each job is asked again without its current window, or without Window00 when it had
        // none; the offer is then rebuilt.
        case Fix::other_window:
            for (Job& job : work.jobs) {
                if (!pick_window(dialogs,
                                 "Another window in " + work.place.path(job.target.cfg) + ".", &job,
                                 job.window.empty() ? "Window00" : job.window)) {
                    return cancelled_round();
                }
            }
            break;
        case Fix::other_panel:
            // The panels are picked and vetted again from scratch.
            if (!prepare_jobs(dialogs, &work, depth, &end)) {
                return end;
            }
            break;
        case Fix::administrator:
            return offer_administrator(dialogs, offer.text);
        // The offer is simply shown again.
        case Fix::none:
            break;
        }
    }
}

} // namespace

int run_double_click(const SetupDialogs& dialogs, const std::string& gau,
                     const ProgramPlace& program) {
    // Shown with no buttons beyond Cancel and no default, and nothing else is attempted.
    if (started_inside_zip(program, gau)) {
        dialogs.offer("engine_setup is running from inside the zip, without the files that come "
                      "with it.\n\nExtract all files first (right-click the zip, then Extract "
                      "All), and run engine_setup from the folder they went to.",
                      {}, -1);
        return setup_not_done;
    }
    // Stays setup_done when the first folder dialog is cancelled.
    int code = setup_done;
    for (;;) {
        std::string folder;
        if (!dialogs.choose_folder("Choose the aircraft folder: the one that holds aircraft.cfg "
                                   "and the panel folder.",
                                   remembered_folder(), &folder)) {
            return code;
        }
        // Saved before any work, so the next folder dialog opens here even if this round is
        // cancelled.
        remember_folder(path_from_utf8(folder));
        const Round round = work_on(dialogs, folder, gau, 0);
        if (round.cancelled) {
            continue;
        }
        if (round.handed_over) {
            return code;
        }
        // Only rounds shown to the user change the code that is returned.
        code = round.code;
        if (!dialogs.outcome(round.icon, round.text + another)) {
            return code;
        }
    }
}
