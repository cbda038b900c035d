// What a double click's round works on: the aircraft, the panel folders chosen (each with the
// window its gauge goes in) and the options its commands share; a command run on each of them.
#pragma once

#include <string>
#include <vector>

#include "setup/faces/dialog_words.h"

// A panel folder to work on, and the window its gauge goes in ("" for [Window00]).
struct Job {
    PanelTarget target;
    std::string window;
};

// What a round works on: the options its commands share, the aircraft, the panels chosen.
struct Work {
    SetupOptions options;
    DialogPlace place;
    PanelChoice every; // the panel folders the aircraft's variations use
    std::vector<Job> jobs;
    std::string left_out; // panels chosen that engine_setup cannot work on, a line each
    std::vector<PanelTarget> targets() const {
        std::vector<PanelTarget> targets;
        for (const Job& job : jobs) {
            targets.push_back(job.target);
        }
        return targets;
    }
    std::string where() const { return place.name() + " (" + panel_list(targets(), place) + ")"; }
};

// What the user can have done: a command with its options, and its words.
struct Action {
    SetupCommand command;
    const char* button;
    const char* verb; // "update"
    const char* done; // "Updated"
    bool replace_newer = false;
    bool remove_any_module = false;
};

// The command run on each job's panel folder, one after the other (each with its own window),
// as one outcome.
CommandOutcome run_jobs(const Work& work, const Action& action, bool dry_run);
