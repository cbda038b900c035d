// Files written whole or not at all (a temporary file beside the target, flushed to the disk,
// which then replaces the target in one step), the steps they are made of, and the running
// program's own file. Windows' wide calls (file_io_win32.cpp), so that any name works; the C
// library natively.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

using FilePath = std::filesystem::path;

// A path for messages, in UTF-8; and a path from UTF-8 text (a command line's, a folder name).
std::string shown(const FilePath& path);
FilePath path_from_utf8(std::string_view text);

// ---- Writing a file whole --------------------------------------------------------------------

// The steps of write_whole, in order; `none` for a file written.
enum class WriteStep { none, create, write, flush, replace };

struct WriteOutcome {
    WriteStep failed = WriteStep::none; // the step that failed: creating the temporary file,
                                        // writing it (or closing it), flushing it, or putting it
                                        // in the target's place
    int error = 0;                      // errno after that step, for the C library's words
    unsigned long code = 0;             // the system's own code for it (file_error)
};

// Writes `bytes` to `target` whole or not at all: into temporary_path(target), flushed to the
// disk, which then replaces the target in one step. On failure the target is as it was and no
// temporary file is left behind.
WriteOutcome write_whole(const FilePath& target, std::string_view bytes);

// The temporary file that stands beside `target` while it is written.
FilePath temporary_path(const FilePath& target);

// Faults for the tests: the file step numbered `fail_at` fails as the disk would (counting from
// 1 over every step: write_whole takes four, creating the temporary file, writing it, flushing
// it and putting it in place; a program's own file steps may count too). 0: none. A test counts
// the steps of a clean run in `steps`, then fails each in turn.
struct FileFaults {
    int fail_at;
    int steps; // steps taken so far
};
extern FileFaults file_faults;
// Counts one step; true when it is to fail.
bool file_fault();

// ---- The steps -------------------------------------------------------------------------------

// Opens `path` as std::fopen does (errno says why on failure).
std::FILE* open_file(const FilePath& path, const char* mode);

// Whether `path` could be removed as std::remove does.
bool remove_file(const FilePath& path);

// Flushes `file` through to the disk; false if any of it failed.
bool flush_file(std::FILE* file);

// Puts `from` in the place of `to` in one step, replacing a file there; returns only once the move
// is on the disk.
bool replace_file(const FilePath& from, const FilePath& to);

// The system's own code for the failure of the last of the calls above, or of the C library's
// calls on their files (Windows' error code; natively errno), since clear_file_error(); a general
// write fault when it left none.
void clear_file_error();
unsigned long file_error();

// ---- The program's own file ------------------------------------------------------------------

// The running program's own file; empty if it cannot be found.
FilePath program_path();

// The file named `name` (UTF-8) in the running program's own folder.
FilePath beside_program(std::string_view name);
