// engine_setup's file calls, on the file seam of files/, each failure said in engine_setup's own
// words: what the user can do about a file that is read-only, in use or in a folder Windows
// protects (trouble_words), the system's words for anything else. Names travel as UTF-8; a path
// keeps the platform's own characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files/file_io.h"
#include "files/file_trouble.h"

// What to tell the user about a trouble, after "cannot change X: ".
std::string trouble_words(FileTrouble trouble);

// Reads the whole file (read_whole). `too_large` when it holds more than `limit` bytes (nothing
// is read); on any other result than `ok`, `error` says why.
ReadResult read_file(const FilePath& path, std::size_t limit, std::string* bytes,
                     std::string* error);

// Writes `bytes` to `target` whole or not at all (write_whole). On failure the target is as it
// was, no temporary file is left behind, and `error` says why (in trouble_words where one
// applies).
// `trouble`, when given, gets the kind of the failure.
bool write_file_whole(const FilePath& target, std::string_view bytes, std::string* error,
                      FileTrouble* trouble = nullptr);

// Deletes the file; a step of its own for the tests' faults (file_faults).
bool delete_file(const FilePath& path, std::string* error, FileTrouble* trouble = nullptr);
