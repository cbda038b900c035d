// engine_setup's command line: the words after the program's name, --help, and the usage text.
#pragma once

#include <string>
#include <vector>

#include "setup/commands.h"

// Reads the arguments after the program's name; false with a message in `error` if wrong.
bool parse_setup_options(const std::vector<std::string>& args, SetupOptions* options,
                         std::string* error);

std::string setup_usage();

// The whole command line: parses, runs, and answers --help and mistakes.
int run_setup(const std::vector<std::string>& args, std::string* out);
