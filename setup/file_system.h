// The files and folders engine_setup works on, through one seam with two bodies: Windows' wide
// calls (file_system_win32.cpp) and the C library with std::filesystem natively
// (file_system_native.cpp). Names travel as UTF-8; a path keeps the platform's own characters.
// Names are matched as Windows matches them, in any case, in both builds.
#pragma once

#include "files/file_io.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using SetupPath = std::filesystem::path;

enum class FileKind { none, file, folder };
FileKind file_kind(const SetupPath& path);

// The path made absolute against the working folder, without a trailing separator.
SetupPath absolute_path(const SetupPath& path);

struct FolderEntry {
    std::string name; // UTF-8
    bool folder;
};
// The entries of `folder`, in no particular order; false if it cannot be listed.
bool list_folder(const SetupPath& folder, std::vector<FolderEntry>* entries);

// The entry of `folder` named `name` in any case, of the kind asked for; an empty path if none.
SetupPath find_child(const SetupPath& folder, std::string_view name, FileKind kind);

// An absolute path with each name that is not on the disk as written replaced by the entry that
// matches it in any case (natively: Panel/PANEL.CFG finds panel/panel.cfg), as far as one does.
SetupPath match_case(const SetupPath& path);

// Reads the whole file. `too_large` when it holds more than `limit` bytes (nothing is read).
enum class ReadResult { ok, missing, too_large, failed };
ReadResult read_file(const SetupPath& path, std::size_t limit, std::string* bytes,
                     std::string* error);

// Whether the file is marked read-only (Windows' attribute; natively, no write permission).
bool file_read_only(const SetupPath& path);

// What would stop a change to `path` (an existing file: writing over it or deleting it; a file
// that is not there: creating it in its folder), found without changing anything.
enum class FileTrouble {
    none,
    read_only, // the file is marked read-only
    in_use,    // another program holds it (the simulator the module, an editor panel.cfg)
    denied,    // Windows refuses (a protected folder such as Program Files, for one not admin)
    other,
};
FileTrouble change_trouble(const SetupPath& path);

// What to tell the user about a trouble, after "cannot change X: ".
std::string trouble_words(FileTrouble trouble);

// Writes `bytes` to `target` whole or not at all (write_whole). On failure the target is as it
// was, no temporary file is left behind, and `error` says why (in trouble_words where one
// applies).
bool write_file_whole(const SetupPath& target, std::string_view bytes, std::string* error);

// Deletes the file; a step of its own for the tests' faults (file_faults).
bool delete_file(const SetupPath& path, std::string* error);
