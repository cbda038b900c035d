// engine_setup.log in the panel folder: a block for each run that changed the folder or refused
// to, with the time, the command, each file written, copied, deleted or backed up, and the
// outcome. The simulator never reads it. A run that changes a file creates it; a refusal is
// added only to a log that is there already (the folder is left exactly as it was); check and
// dry runs never write it.
#pragma once

#include <string>
#include <vector>

#include "setup/file_system.h"

constexpr const char* setup_log_name = "engine_setup.log";

enum class LogChange { written, copied, deleted, backed_up };

struct LogFile {
    LogChange change;
    SetupPath path; // the file changed: written, deleted, the copy, the backup
};

struct LogBlock {
    std::string time;                 // local time, "2026-12-15 06:09:16"
    std::string command;              // the command line that ran, as engine_setup would be typed
    std::vector<LogFile> files;       // in the order they were changed
    std::vector<std::string> outcome; // the verdict first, then what the command said
};

// How a run on one panel folder ended, for its block.
enum class LogOutcome { done, refused, failed };

// The local time now, as a block starts with it.
std::string log_time();

// The block as the log holds it: lines ending in CR LF (Notepad's), full paths.
std::string log_text(const LogBlock& block);

// The block of a run of install or remove on the panel folder, added to its log: created when
// the run changed a file, added to when it is there already; `said` is what the command said for
// this panel folder. When the log cannot be written, `out` says so (the change stands).
void log_run(const std::string& command, const SetupPath& panel_folder,
             const std::vector<LogFile>& changed, LogOutcome outcome, const std::string& said,
             std::string* out);

// Adds the block to the panel folder's log, written whole or not at all; `create` makes the log
// when it is not there. False with `error` when it could not be written.
bool append_log(const SetupPath& panel_folder, const LogBlock& block, bool create,
                std::string* error);
