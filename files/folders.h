// Folders and what stands in them: the kind of an entry, its links, a folder's entries, a path
// made absolute, a folder made. One Windows body on the wide calls (folders_win32.cpp) and one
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

// A file's links: whether the name itself is a link to another (natively a symbolic link; on
// Windows a reparse point: a symbolic link, a junction or the like), and how many names the file
// it reaches has (hard links; 1 for a plain file). A file replaced by a new one loses both: the
// link becomes a plain file, and the other names keep the old bytes. {false, 0} when nothing is
// there or it cannot be asked.
struct FileLinks {
    bool link;           // the name is a symbolic link or reparse point
    unsigned hard_links; // names of the file it reaches, this one included
};
FileLinks file_links(const FilePath& path);

// Whether the folder at `path` is reached through a link (natively a symbolic link; on Windows a
// symbolic link or a junction): what is changed in it is changed wherever else it is reached.
// False for a plain folder or nothing at all.
bool folder_is_link(const FilePath& path);

// Makes the folder `path` and any folder missing above it; true when it stands there after.
bool make_folder(const FilePath& path);
