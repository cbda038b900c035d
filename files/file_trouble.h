// What stops a change to a file, foreseen before anything is changed or read from a call that
// failed: one kind for each trouble a user can do something about. The words for each are the
// program's own; the system's words for any other failure are here. Windows' wide calls
// (file_trouble_win32.cpp); natively the C library (file_trouble_native.cpp), where a file
// another program holds is one with a lock taken through another open of it (flock, exclusive):
// it can be read, not written over nor deleted, as on Windows.
#pragma once

#include <string>

#include "files/file_path.h"

enum class FileTrouble {
    none,
    read_only, // the file is marked read-only
    in_use,    // another program holds it (the simulator the module, an editor panel.cfg)
    denied,    // Windows refuses (a protected folder such as Program Files, for one not admin)
    other,
};

// What would stop a change to `path` (an existing file: writing over it or deleting it; a file
// that is not there: creating it in its folder), found without changing anything.
FileTrouble change_trouble(const FilePath& path);

// Whether the file is marked read-only (Windows' attribute; natively, no write permission).
bool file_read_only(const FilePath& path);

// Whether another program holds the file so that it can be read, not written over nor deleted
// (on Windows: it will not open to be written and deleted; natively: the lock above).
bool file_held(const FilePath& path);

// Whether a new file may be made in `folder` (asked of the folder, nothing made): where it may,
// access denied on a file in it is the file's own (in use or locked), not the folder's.
bool folder_takes_new_file(const FilePath& folder);

// The trouble behind a call on `path` that failed with the system's `code` (Windows' error
// code; natively errno): `other` when it is none of the kinds above.
FileTrouble failure_trouble(const FilePath& path, unsigned long code);

// The system's own words for `code`, on one line, without a closing full stop.
std::string system_words(unsigned long code);
