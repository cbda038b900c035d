/*
 * Defines the command and option tables and the lookups over them. find_setup_command matches a
 * typed name against the rows' names; setup_command_info maps a SetupCommand back to its row.
 * setup_command_text rebuilds a command line from the options by walking the option table in its
 * listed order, and run_command calls the row's run function with that text as the typed line, so
 * the log records options in table order, not as typed.
 */
#include "setup/commands/command_table.h"

#include "setup/commands/commands.h"

// A row's run pointer is what run_command calls, so a command without a row here cannot be run.
const SetupCommandInfo setup_commands[3] = {
    {SetupCommand::install, "install", true,
     "copies engine_start.gau into the aircraft's panel folder and adds the\n"
     "gauge to its panel.cfg",
     install_command},
    {SetupCommand::check, "check", false,
     "says whether the simulator will load the gauge and whether FSUIPC is\n"
     "there; changes nothing",
     check_command},
    {SetupCommand::remove, "remove", true,
     "takes the gauge out of panel.cfg and deletes the engine_start.gau that\n"
     "engine_setup put in the panel folder",
     remove_command},
};

// The --help row has neither a text nor a flag member, so setup_command_text never adds it.
const SetupOptionInfo setup_option_table[9] = {
    {"--panel", "NAME", &SetupOptions::panel, nullptr,
     "the panel folder to use (panel.2d or 2d) when the aircraft's\n"
     "variations use several"},
    {"--all", nullptr, nullptr, &SetupOptions::all,
     "every panel folder the aircraft's variations use"},
    {"--window", "NAME", &SetupOptions::window, nullptr,
     "the section to add the gauge to (Window01, VCockpit01, ...);\n"
     "Window00 when not given"},
    {"--gau", "PATH", &SetupOptions::gau, nullptr,
     "the engine_start.gau to install (the one beside engine_setup\n"
     "when not given)"},
    {"--simulator", "DIR", &SetupOptions::simulator, nullptr,
     "the simulator's folder (the one that holds Modules), for an\n"
     "aircraft kept outside it"},
    {"--replace-newer", nullptr, nullptr, &SetupOptions::replace_newer,
     "install: put the engine_start.gau to install in place of a newer\n"
     "one in the panel folder (which is kept as a backup)"},
    {"--remove-any-module", nullptr, nullptr, &SetupOptions::remove_any_module,
     "remove: take out an engine_start.gau that engine_setup did not\n"
     "put there too (it is kept as a backup)"},
    {"--dry-run", nullptr, nullptr, &SetupOptions::dry_run,
     "shows the change without making it (install, remove)"},
    {"--help", nullptr, nullptr, nullptr, "this text (also -h and /?)"},
};

const SetupCommandInfo* find_setup_command(std::string_view name) {
    for (const SetupCommandInfo& info : setup_commands) {
        // Compared exactly, case included: "Install" finds no command.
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

std::string setup_command_text(const SetupOptions& options) {
    // The place is quoted whether or not it holds a space.
    std::string text = std::string("engine_setup ") + setup_command_info(options.command).name +
                       " \"" + options.place + "\"";
    for (const SetupOptionInfo& option : setup_option_table) {
        // A set switch adds its name alone; a text option adds its name and value only when the
        // value is non-empty, quoting the value just when it holds a space: --window "My Window"
        // but --window Window01.
        if (option.flag != nullptr && options.*option.flag) {
            text += std::string(" ") + option.name;
        } else if (option.text != nullptr && !(options.*option.text).empty()) {
            const std::string& value = options.*option.text;
            const bool spaces = value.find(' ') != std::string::npos;
            text += std::string(" ") + option.name + (spaces ? " \"" : " ") + value +
                    (spaces ? "\"" : "");
        }
    }
    return text;
}

CommandOutcome run_command(const SetupOptions& options) {
    return setup_command_info(options.command).run(options, setup_command_text(options));
}
