/*
 * Ends every install or remove on one panel and holds the refusals both commands share. Each check
 * (load_to_change, not_aliased, not_shared) either returns true or records a refusal through
 * refuse, which stores the reason in the outcome's plan, marks the run refused and returns false,
 * so callers can chain checks with ||. run then hands the planned files to the model through
 * gives_what_was_asked, which stores the gathered facts in outcome->checked. Only a plan the model
 * accepts gets the log's block (on a real run) and goes to run_plan with the dry-run flag.
 */
#include "setup/commands/command_place.h"

#include <algorithm>

#include "setup/changes/setup_log.h"
#include "aircraft/model.h"

namespace {

// The files as the plan leaves them.
PlannedFiles planned_files(const ChangePlan& plan) {
    // The flag is false only for remove steps, so the model sees a removed file as gone and a
    // copied or written one with its new bytes.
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
    // The facts are kept in outcome->checked as well as judged here, so the outcome carries the
    // model's view of the folder after the plan, whether the plan is accepted or refused.
    const CheckFacts& facts = place.outcome->checked =
        gather_check(place.options, place.choice, place.target(), planned_files(plan));
    // Everything after this block is the remove rule: any command other than install is judged by
    // it.
    if (place.options.command == SetupCommand::install) {
        if (gauge_will_load(facts)) {
            return true;
        }
        const AircraftFiles& aircraft = facts.aircraft.files;
        // Reasons are tried from the most basic: without a readable aircraft.cfg the model can
        // judge neither the loaded folders nor the engines, so this refusal comes before the
        // engine and folder ones.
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
            // The folders the variations do use, as paths under the aircraft folder, become the
            // refusal's paths; an empty list means the cfg has no [fltsim.N] sections.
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
    // A remaining gauge line is named first; the module file is named only when no line of ours is
    // left.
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

} // namespace

bool refuse(const Place& place, RefusalKind kind, Words said, Words rest,
            std::vector<FilePath> paths) {
    // Overwrites any refusal recorded before; the FileTrouble is always none here.
    place.outcome->plan.refusal = {kind, std::move(said), std::move(rest), std::move(paths),
                                   FileTrouble::none};
    // Setting the verdict to refused is what makes run return at once later, since run goes on
    // only while the verdict is done.
    place.outcome->run.verdict = PlanVerdict::refused;
    return false;
}

bool load_to_change(const Place& place, LoadedPanel* panel) {
    std::string why;
    // When load_panel fills panel->problem, the refusal names the panel.cfg path with it;
    // otherwise only load_panel's own reason is said.
    if (load_panel(place.target(), panel, &why)) {
        return true;
    }
    // The panel.cfg named as a path, for each face to show it its own way.
    return refuse(place, RefusalKind::panel_unreadable,
                  panel->problem.empty() ? Words() << why
                                         : Words() << place.target().cfg << " " << panel->problem);
}

bool not_aliased(const Place& place, const LoadedPanel& panel) {
    if (panel.alias.empty()) {
        return true;
    }
    // The refusal's path is the borrowed aircraft's folder, the parent of the panel folder the
    // simulator loads.
    const PanelTarget aliased = find_alias_panel(place.choice.aircraft, panel.alias);
    return refuse(place, RefusalKind::alias,
                  Words() << place.target().cfg << " borrows the panel of " << panel.alias
                          << " (alias= in its [fltsim] section): the simulator loads the panel in "
                          << aliased.folder,
                  Words() << " (" << aliased.folder.parent_path()
                          << "), and the change will count for both",
                  {aliased.folder.parent_path()});
}

bool not_shared(const Place& place) {
    const PanelTarget& target = place.target();
    const FileLinks links = file_links(target.cfg);
    // Three kinds of sharing, tried in order: panel.cfg itself a link, panel.cfg with several hard
    // links (2 refuses, 1 passes), then the panel folder a link or junction.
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

void run(const Place& place) {
    PanelOutcome& outcome = *place.outcome;
    // Returns at once when an earlier step already refused or failed, or when the model refuses
    // the plan.
    if (outcome.run.verdict != PlanVerdict::done || !gives_what_was_asked(place)) {
        return;
    }
    if (!place.options.dry_run) {
        std::vector<Words> said;
        for (const Note& note : outcome.notes) {
            said.push_back(note_words(note));
        }
        // plan_log gets the plan itself, before run_plan, and a step with StepRole::log is what
        // later marks the run as logged.
        plan_log(&outcome.plan, place.typed, place.target().folder, said);
    }
    // The refusal is read before run_plan replaces outcome.run; if the plan carries one, the
    // verdict is set back to refused whatever run_plan returned.
    const bool refused = outcome.plan.refusal.kind != RefusalKind::none;
    outcome.run = run_plan(&outcome.plan, place.options.dry_run);
    if (refused) {
        outcome.run.verdict = PlanVerdict::refused;
    }
    // True only on a real run that ended done and whose plan holds a log step.
    outcome.logged = !place.options.dry_run && outcome.run.verdict == PlanVerdict::done &&
                     std::any_of(outcome.plan.steps.begin(), outcome.plan.steps.end(),
                                 [](const FileStep& step) { return step.role == StepRole::log; });
}
