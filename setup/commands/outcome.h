// What a command did, as a record: for each panel folder the notes, the steps done or planned
// (kind, file, bytes), a refusal with its kind and the facts behind it, and the verdict. The
// console, the dialogs and the log each word it in their own way.
#pragma once

#include <string>
#include <vector>

#include "setup/changes/change_plan.h"
#include "setup/reading/discovery.h"
#include "setup/reading/setup_options.h"

struct PanelOutcome {
    PanelTarget target;
    std::vector<Note> notes; // said before the steps
    ChangePlan plan;         // its steps (a dry run's too), notes after, refusal
    PlanRun run;             // how it ended
    bool dry_run = false;    // planned and foreseen only
    bool installed = false;  // a gauge line of ours was found
    std::string checked;     // check: what check said of the panel, in its own words
    std::string log_error;   // a refusal or failure that could not be added to the log
    int code = setup_done;
};

struct CommandOutcome {
    SetupOptions options;
    PanelChoice choice;               // the panels the place means, and what was found
    std::vector<PanelOutcome> panels; // one per panel folder worked on
    int code = setup_done;            // with several panels, the worst
};

// Whether the plan wrote the panel folder's log in this run.
bool log_written(const PanelOutcome& panel);

// The files of the panel's plan (a dry run's too), the log not among them.
std::vector<const FileStep*> changed_files(const PanelOutcome& panel);
