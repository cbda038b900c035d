// engine_setup's commands, once: their names, what they do to files, and their usage text. The
// command line, the commands and the double click all go by this table.
#pragma once

#include <string_view>

enum class SetupCommand { install, check, remove };

struct SetupCommandInfo {
    SetupCommand command;
    const char* name;
    bool changes_files; // --dry-run goes with it, and its runs go into the panel folder's log
    const char* help;   // for the usage text; "\n" between its lines
};

// In the order the usage text lists them.
extern const SetupCommandInfo setup_commands[3];

// The command named `name` (as typed: lower case); nullptr if there is none.
const SetupCommandInfo* find_setup_command(std::string_view name);

const SetupCommandInfo& setup_command_info(SetupCommand command);
