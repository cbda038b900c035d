// The steps of writing a file whole or not at all (a temporary file beside the target, flushed to
// the disk, which then replaces the target in one step), and the running program's own file.
// Windows' wide calls (file_io_win32.cpp), so that any name works; the C library natively.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

using FilePath = std::filesystem::path;

// A path for messages, in UTF-8; and a path from UTF-8 text (a command line's, a folder name).
std::string shown(const FilePath& path);
FilePath path_from_utf8(std::string_view text);

// Opens `path` as std::fopen does (errno says why on failure).
std::FILE* open_file(const FilePath& path, const char* mode);

// Whether `path` could be removed as std::remove does.
bool remove_file(const FilePath& path);

// Flushes `file` through to the disk; false if any of it failed.
bool flush_file(std::FILE* file);

// Puts `from` in the place of `to` in one step, replacing a file there; returns only once the move
// is on the disk (Windows: GetLastError says why on failure; natively errno).
bool replace_file(const FilePath& from, const FilePath& to);

// The running program's own file; empty if it cannot be found.
FilePath program_path();
