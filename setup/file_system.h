// The files and folders engine_setup works on, through one seam with two bodies: Windows' wide
// calls (file_system_win32.cpp) and the C library with std::filesystem natively
// (file_system_native.cpp). Names travel as UTF-8; a path keeps the platform's own characters.
// Names are matched as Windows matches them, in any case, in both builds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using SetupPath = std::filesystem::path;

// A path for messages, in UTF-8; and a path from UTF-8 text (a command line's, a folder name).
std::string shown(const SetupPath& path);
SetupPath path_from_utf8(std::string_view text);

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

// Writes `bytes` to `target` whole or not at all: into a temporary file in the same folder,
// flushed to the disk, which then replaces the target in one step. On failure the target is as
// it was, no temporary file is left behind, and `error` says why.
bool write_file_whole(const SetupPath& target, std::string_view bytes, std::string* error);

// The temporary file that stands beside `target` while it is written.
SetupPath temporary_path(const SetupPath& target);

bool delete_file(const SetupPath& path, std::string* error);

// The running program's own file.
SetupPath program_path();

// Faults for the tests: the write step numbered `fail_at` (counting from 1 over every
// write_file_whole: 1 creating the temporary file, 2 writing it, 3 flushing it, 4 putting it in
// place) fails as the disk would. 0: none.
struct FileFaults {
    int fail_at;
    int steps; // steps taken so far
};
extern FileFaults file_faults;
// Counts one write step; true when it is to fail.
bool file_fault();
