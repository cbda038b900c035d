// How the double click's dialogs word a command's outcome: paths from the aircraft's folder on
// (panel.2d\panel.cfg), the module to install and the aircraft by their names; a command's steps,
// notes and refusals, a line each.
#pragma once

#include <string>
#include <vector>

#include "setup/commands/outcome.h"

// Where a round works: the aircraft and the module to install.
struct DialogPlace {
    FilePath aircraft;
    FilePath shipped; // the engine_start.gau to install

    std::string path(const FilePath& path) const;
    std::string words(const Words& words) const;
    std::string name() const { return aircraft.filename().u8string(); }
};

// "panel/panel.cfg, panel.2d/panel.cfg"
std::string panel_list(const std::vector<PanelTarget>& targets, const DialogPlace& place);

// Why a command would not (or did not) change the panels, a line each, with what the dialogs
// offer to mend it.
std::string why_not(const CommandOutcome& outcome, const DialogPlace& place);

// The steps of a command's plans, a line each, in the tense asked for.
std::string steps_of(const CommandOutcome& outcome, Tense tense, const DialogPlace& place);

// The notes a command's plans leave for after their steps: before the change (Tense::to_do) what
// the folder will keep and FSUIPC's absence, after it what it kept (the outcome says what is
// still to do).
std::string notes_of(const CommandOutcome& outcome, Tense tense, const DialogPlace& place);

// The engine_start.gau files a remove leaves because engine_setup did not put them there, a line
// each: before the change (Tense::to_do) as it will, after it as it did.
std::string modules_left(const CommandOutcome& outcome, Tense tense, const DialogPlace& place);

// Whether the plans change a file (the log not counted).
bool changes_files(const CommandOutcome& outcome);

// Whether a plan was refused, or failed, as Windows refuses a protected folder.
bool needs_admin(const CommandOutcome& outcome);

// Whether a panel's plan was refused for this reason.
bool refused_for(const CommandOutcome& outcome, RefusalKind kind);

// "Written down in panel\engine_setup.log." for each panel folder whose log the run wrote.
std::string logs_written(const CommandOutcome& outcome, const DialogPlace& place);
