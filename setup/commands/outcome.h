// What a command did, as a record: for each panel folder the notes, the steps done or planned
// (kind, file, bytes), a refusal with its kind and the facts behind it, and the verdict. The
// console, the dialogs and the log each word it in their own way.
#pragma once

#include <string>
#include <vector>

#include "setup/changes/change_plan.h"
#include "aircraft/discovery.h"
#include "aircraft/model.h"
#include "setup/setup_options.h"

// install: the versions of the engine_start.gau in the panel folder (empty when there is none, or
// it carries none) and of the one to install, for a face to say "2.0.0 there, 2.1.0 to install".
struct ModuleVersions {
    std::string there;
    std::string to_install;
};

struct PanelOutcome {
    PanelTarget target;
    std::vector<Note> notes; // said before the steps
    ChangePlan plan;         // its steps (a dry run's too), notes after, refusal
    PlanRun run;             // how it ended
    bool dry_run = false;    // planned and foreseen only
    bool installed = false;  // a gauge line of ours was found
    CheckFacts checked;      // check: what check found of the panel, for a face to word;
                             // install, remove: the model of the folder as the plan leaves it
    std::string log_error;   // a refusal or failure that could not be added to the log
    bool logged = false;     // this run wrote its block to the panel folder's log
    ModuleVersions versions; // install
    int code = setup_done;
};

struct CommandOutcome {
    SetupOptions options;
    PanelChoice choice;               // the panels the place means, and what was found
    std::vector<PanelOutcome> panels; // one per panel folder worked on
    AircraftFiles aircraft;           // check with no panel folder chosen: the aircraft's files
    int code = setup_done;            // with several panels, the worst
};

// Whether this run wrote its block to the panel folder's log: a change applied (never a dry
// run's), or a refusal or failure added to a log that was there; never when adding failed.
bool log_written(const PanelOutcome& panel);

// The files of the panel's plan (a dry run's too), the log not among them.
std::vector<const FileStep*> changed_files(const PanelOutcome& panel);
