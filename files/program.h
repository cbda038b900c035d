// What the running program has of its own: its file and the files beside it, its command line
// as UTF-8 text, and the folder where a user's settings are kept. One Windows body on the wide
// calls (program_win32.cpp) and one native body (program_native.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/file_path.h"

// The running program's own file; empty if it cannot be found.
FilePath program_path();

// The file named `name` (UTF-8) in the running program's own folder.
FilePath beside_program(std::string_view name);

// The program's command line as UTF-8 text, its own name first: natively main's `argv` as given;
// on Windows the wide command line, split as the C library splits it for main (main's own `argv`
// holds only what the ANSI code page can say, and any name must reach the program whole).
std::vector<std::string> program_arguments(int argc, char** argv);

// The folder a user's settings are kept in, for programs to keep theirs in a folder of their own
// there: on Windows %APPDATA% (the roaming one, which a user's settings follow from machine to
// machine); natively $XDG_CONFIG_HOME, else ~/.config (each only when absolute). Empty when the
// environment names none.
FilePath settings_root();

// The folder for temporary files, where Explorer puts a program it runs from inside a zip: on
// Windows the one Windows names (%TMP%, else %TEMP%, else the user's profile); natively $TMPDIR
// when absolute, else /tmp. Empty when there is none.
FilePath temp_folder();
