// engine_setup's commands and options, once: their names, what the commands do to files and the
// function that runs each, and the usage text's help. The command line, the double click and the
// log's record of a command all go by these tables.
#pragma once

#include <string>
#include <string_view>

#include "setup/commands/outcome.h"

struct SetupCommandInfo {
    SetupCommand command;
    const char* name;
    bool changes_files; // --dry-run goes with it, and its runs go into the panel folder's log
    const char* help;   // for the usage text; "\n" between its lines
    CommandOutcome (*run)(const SetupOptions& options, const std::string& typed);
};

// In the order the usage text lists them.
extern const SetupCommandInfo setup_commands[3];

// The command named `name` (as typed: lower case); nullptr if there is none.
const SetupCommandInfo* find_setup_command(std::string_view name);

const SetupCommandInfo& setup_command_info(SetupCommand command);

struct SetupOptionInfo {
    const char* name;
    const char* value;               // the value's name in the usage text; nullptr: a switch
    std::string SetupOptions::*text; // where the value goes
    bool SetupOptions::*flag;        // what the switch sets; neither: --help
    const char* help;                // for the usage text; "\n" between its lines
};

// In the order the usage text lists them.
extern const SetupOptionInfo setup_option_table[9];

// The command line that runs `options`, as it would be typed (for the log).
std::string setup_command_text(const SetupOptions& options);

// Runs the command `options` name, on its panels.
CommandOutcome run_command(const SetupOptions& options);
