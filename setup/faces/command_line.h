// engine_setup's command line: the words after the program's name, --help, and the usage text,
// all driven by one table of options and the table of commands. It reads the command line a
// Windows user types: a path with spaces not put in quotes is said as such, a quoted path that
// ends in a backslash (which Windows' own rules turn into a path that ends in a quote) is
// forgiven, and an option written as -x or /x is named rather than taken for a place.
#pragma once

#include <string>
#include <vector>

#include "setup/setup_options.h"

enum class SetupLine {
    run,       // `options` holds the command to run
    help,      // --help, -h, /? anywhere
    mistake,   // `error` says what is wrong, and the usage need not follow
    no_command // `error` says what is wrong, and the usage follows
};

// Reads the arguments after the program's name.
SetupLine parse_setup_line(const std::vector<std::string>& args, SetupOptions* options,
                           std::string* error);

std::string setup_usage();

// The whole command line: parses, runs, and answers --help and mistakes.
int run_setup(const std::vector<std::string>& args, std::string* out);
