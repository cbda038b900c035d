// Folders and what stands in them: the kind of an entry, a folder's entries, a path made
// absolute, a folder made. One Windows body on the wide calls (folders_win32.cpp) and one
// native body on the C library and std::filesystem (folders_native.cpp). Names travel as UTF-8.
// Nothing here matches names in any case: that is the caller's (the simulator's) rule.
#pragma once

#include <string>
#include <vector>

#include "files/file_path.h"

enum class FileKind { none, file, folder };

// What stands at `path` (a link followed to what it names); none when nothing does or it
// cannot be seen.
FileKind file_kind(const FilePath& path);

// The path made absolute against the working folder, without a trailing separator.
FilePath absolute_path(const FilePath& path);

struct FolderEntry {
    std::string name; // UTF-8
    bool folder;
};
// The entries of `folder` (not "." nor ".."), in no particular order; false if it cannot be
// listed.
bool list_folder(const FilePath& folder, std::vector<FolderEntry>* entries);

// Makes the folder `path` and any folder missing above it; true when it stands there after.
bool make_folder(const FilePath& path);
