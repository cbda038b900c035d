// engine_setup.log in the panel folder: a block for each run that changed the folder or refused
// to, with the time, the command, each file written, copied, deleted or backed up, and the
// outcome. The simulator never reads it. A change writes its block as the last step of its plan
// (made when the log is not there; undone with the rest when a step fails); a refusal or a
// failure is added only to a log that is there already (the folder is left exactly as it was);
// check and dry runs never write it.
//
// It is also engine_setup's record of which module bytes it put in the folder: each copy of the
// module to install is written down with its size and checksum (module_sign), which the owner rule
// (aircraft/module_owner.h) reads.
#pragma once

#include <string>
#include <vector>

#include "setup/changes/change_plan.h"
#include "aircraft/module_owner.h"

enum class LogChange { written, copied, deleted, backed_up, found };

struct LogFile {
    LogChange change;
    FilePath path;    // the file changed: written, deleted, the copy, the backup; found: a
                      // module there when the log began
    std::string sign; // engine_setup's module copied, or a module found: its size and checksum
};

struct LogBlock {
    std::string time;                 // local time, "2026-12-15 06:09:16"
    std::string command;              // the command line that ran, as engine_setup would be typed
    std::vector<LogFile> files;       // in the order they were changed
    std::vector<std::string> outcome; // the verdict first, then what the command said
};

// How a run on one panel folder ended, for its block.
enum class LogOutcome { done, refused, failed };

// How the log names a step of a change plan.
LogChange log_change(StepKind kind);

// The local time now, as a block starts with it.
std::string log_time();

// The block as the log holds it: lines ending in CR LF (Notepad's), full paths.
std::string log_text(const LogBlock& block);

// A change's block, as the last step of its plan: the log (made when it is not there) changes
// with the other files or not at all. `said` is what the command said before the steps; the
// steps' own sentences and the plan's notes follow it in the block. A plan with no steps gets
// none; a log that cannot be read refuses the plan.
void plan_log(ChangePlan* plan, const std::string& command, const FilePath& panel_folder,
              const std::vector<Words>& said);

// The block of a run of install or remove that was refused or failed (and was put back), added
// to the panel folder's log when there is one; `said` is what the command said for this panel
// folder. False with `error` when the log cannot be written.
bool log_refusal(const std::string& command, const FilePath& panel_folder, LogOutcome outcome,
                 const std::vector<Words>& said, std::string* error);

// Adds the block to the panel folder's log (made when it is not there), written whole or not at
// all. False with `error` when it could not be written.
bool append_log(const FilePath& panel_folder, const LogBlock& block, std::string* error);
