// Files read whole, written whole or not at all (a temporary file beside the target, flushed to
// the disk, which then replaces the target in one step), deleted; and the steps they are made of,
// which the tests can make fail one by one. Windows' wide calls (file_io_win32.cpp), so that any
// name works; the C library natively (file_io_native.cpp).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "files/file_path.h"

// ---- Reading a file whole --------------------------------------------------------------------

// Reads the whole file. `too_large` when it holds more than `limit` bytes (nothing is kept);
// `missing` when there is no such file. On failure `code` is the system's own code for it
// (file_error), and `bytes` is empty.
enum class ReadResult { ok, missing, too_large, failed };
ReadResult read_whole(const FilePath& path, std::size_t limit, std::string* bytes,
                      unsigned long* code);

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

// Writes `bytes` to `target` whole or not at all: into a new temporary file beside it
// (create_temporary), flushed to the disk, which then replaces the target in one step. On
// failure the target is as it was and no temporary file is left behind.
//
// A target that is replaced keeps what the user set on it: natively its mode (permissions), on
// Windows its attributes (hidden, system, archive, ...). Not its being read-only: a write over a
// read-only file, where one is allowed, leaves a file that can be written (natively, the owner
// may write it). Not its links either: a symbolic link is replaced by a plain file, and a file
// with other hard links leaves them the old bytes (file_links says so beforehand).
//
// A file another program holds (file_held) is not replaced: it fails at the replace step, as
// Windows itself refuses.
WriteOutcome write_whole(const FilePath& target, std::string_view bytes);

// The temporary name for `target`: NAME.engine_start.tmp, then NAME.engine_start.1.tmp,
// NAME.engine_start.2.tmp, ... for `number` 0, 1, 2, ...
FilePath temporary_path(const FilePath& target, unsigned number = 0);

// Makes a new, empty temporary file beside `target`, opened to be written, under the first of
// its temporary names that nothing stands at (a user's file of that name is never opened, let
// alone written over or deleted); `temp` says which. Null when none can be made (errno says why).
std::FILE* create_temporary(const FilePath& target, FilePath* temp);

// ---- Deleting a file -------------------------------------------------------------------------

// Deletes the file, as a step of its own for the faults; a file another program holds is not
// deleted. False with the system's own code for the failure in `code`.
bool erase_file(const FilePath& path, unsigned long* code);

// ---- Faults for the tests --------------------------------------------------------------------

// The file step numbered `fail_at` fails as the disk would (counting from 1 over every step:
// write_whole takes four, creating the temporary file, writing it, flushing it and putting it in
// place; erase_file one; a program's own file steps may count too). 0: none. A test counts the
// steps of a clean run in `steps`, then fails each in turn.
struct FileFaults {
    int fail_at;
    int steps;                   // steps taken so far
    bool denied = false;         // the step fails with access denied (as a file held with every
                                 // sharing allowed is refused when it is replaced or deleted)
    FilePath denied_folder = {}; // a folder Windows protects: every change in it is refused, and
                                 // foreseen so
};
extern FileFaults file_faults;
// Counts one step; true when it is to fail.
bool file_fault();

// ---- The steps -------------------------------------------------------------------------------

// Opens `path` as std::fopen does (errno says why on failure).
std::FILE* open_file(const FilePath& path, const char* mode);

// Makes a new file at `path` and opens it to be written ("wb"); fails, with errno EEXIST, when
// anything stands there already.
std::FILE* open_new_file(const FilePath& path);

// Whether `path` could be removed as std::remove does.
bool remove_file(const FilePath& path);

// Flushes `file` through to the disk; false if any of it failed.
bool flush_file(std::FILE* file);

// Puts `from` in the place of `to` in one step, replacing a file there and giving `from` what
// the user set on it (write_whole); returns only once the move is on the disk.
bool replace_file(const FilePath& from, const FilePath& to);

// Deletes the file at `path` unless another program holds it.
bool delete_file_step(const FilePath& path);

// The system's own code for the failure of the last of the calls above, or of the C library's
// calls on their files (Windows' error code; natively errno), since clear_file_error(); a general
// write fault when it left none.
void clear_file_error();
unsigned long file_error();
