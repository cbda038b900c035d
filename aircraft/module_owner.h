// Whose an engine_start.gau or a backup of one is: engine_setup's, the user's, or cannot be told,
// and why. The one piece of evidence is engine_setup's record of the modules it copied into the
// panel folder (each copy is written down in engine_setup.log with its size and checksum). Bytes
// the record holds are engine_setup's; bytes it does not hold are the user's; with the record not
// there, not read whole, or saved with other line endings than engine_setup writes, nothing can
// be told: a command then restores nothing as the user's and deletes nothing without a copy kept.
// The model, remove and every face take the owner from here.
#pragma once

#include <cstddef>
#include <string>

#include "aircraft/planned_files.h"

constexpr const char* setup_log_name = "engine_setup.log";

// A log larger than this is not read whole (a new one is started on the next change).
constexpr std::size_t setup_log_max_bytes = 8u << 20;

// engine_setup's record in a panel folder, as it stands.
enum class RecordState {
    read,         // read whole: it says what engine_setup copied
    missing,      // no engine_setup.log
    unreadable,   // it cannot be read (or a folder has its name)
    too_large,    // over setup_log_max_bytes
    line_endings, // saved with other line endings than engine_setup's (CR LF)
    began_after,  // read, but begun after these bytes were in the folder already: a log made
                  // anew (or started again) writes down the modules it found as of no one known
};

struct SetupRecord {
    RecordState state = RecordState::missing;
    FilePath path;    // the log, where it is or would be
    std::string text; // read: all of it
};

enum class Owner { setup, user, cannot_tell };

struct Ownership {
    Owner owner = Owner::cannot_tell;
    RecordState record = RecordState::missing; // why: setup, user: read; cannot_tell: the rest
};

// The record of `panel_folder`, on the files as `planned` leaves them.
SetupRecord read_setup_record(const FilePath& panel_folder, const PlannedFiles& planned = {});

// The sign written beside a copy of the module: "engine_setup's module: N bytes, checksum H".
std::string module_sign(const std::string& bytes);

// The sign written beside a module found in the folder when the record began (cannot be told).
std::string found_sign(const std::string& bytes);

// Whose a module (or a backup) of these bytes is, by the record: a copy written down makes it
// engine_setup's, a module found when the record began one that cannot be told.
Ownership owner_of(const SetupRecord& record, const std::string& bytes);
