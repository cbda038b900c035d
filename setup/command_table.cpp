/*
 * Holds the three commands once, in usage order, and finds an entry either by the name typed on
 * the command line or by its enum value.
 */
#include "setup/command_table.h"

const SetupCommandInfo setup_commands[3] = {
    {SetupCommand::install, "install", true,
     "copies engine_start.gau into the aircraft's panel folder and adds the\n"
     "gauge to its panel.cfg"},
    {SetupCommand::check, "check", false,
     "says whether the simulator will load the gauge and whether FSUIPC is\n"
     "there; changes nothing"},
    {SetupCommand::remove, "remove", true,
     "takes the gauge out of panel.cfg and deletes engine_start.gau from the\n"
     "panel folder"},
};

// A plain linear scan with an exact, case-sensitive comparison: "install" finds its entry, while
// "Install" or "inst" give nullptr.
const SetupCommandInfo* find_setup_command(std::string_view name) {
    for (const SetupCommandInfo& info : setup_commands) {
        if (name == info.name) {
            return &info;
        }
    }
    return nullptr;
}

const SetupCommandInfo& setup_command_info(SetupCommand command) {
    for (const SetupCommandInfo& info : setup_commands) {
        if (info.command == command) {
            return info;
        }
    }
    return setup_commands[0]; // every command is in the table
}
