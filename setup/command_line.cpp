/*
 * Reads engine_setup's command line. run_setup answers a help flag with the usage text; otherwise
 * parse_setup_options fills SetupOptions and hands them to run_setup_command. Any parse error is
 * printed with the usage and returns setup_wrong_command.
 */
#include "setup/command_line.h"

std::string setup_usage() {
    return "usage: engine_setup COMMAND PLACE [options]\n"
           "  install   copies engine_start.gau into the aircraft's panel folder and adds the\n"
           "            gauge to its panel.cfg\n"
           "  check     says whether the simulator will load the gauge and whether FSUIPC is\n"
           "            there; changes nothing\n"
           "  remove    takes the gauge out of panel.cfg and deletes engine_start.gau from the\n"
           "            panel folder\n"
           "PLACE is the aircraft folder, one of its panel folders, or a panel.cfg.\n"
           "Options:\n"
           "  --panel NAME    the panel folder to use (panel.2d or 2d) when the aircraft's\n"
           "                  variations use several\n"
           "  --all           every panel folder the aircraft's variations use\n"
           "  --window NAME   the section to add the gauge to (Window01, VCockpit01, ...);\n"
           "                  Window00 when not given\n"
           "  --gau PATH      the engine_start.gau to install (the one beside engine_setup\n"
           "                  when not given)\n"
           "  --simulator DIR the simulator's folder (the one that holds Modules), for an\n"
           "                  aircraft kept outside it\n"
           "  --dry-run       shows the change without making it (install, remove)\n"
           "Exit code: 0 done (check: the gauge will load and FSUIPC is there), 1 not,\n"
           "2 a wrong command line.\n"
           "Started by a double click on Windows, it asks for the aircraft folder and works\n"
           "through dialogs.\n";
}

bool parse_setup_options(const std::vector<std::string>& args, SetupOptions* options,
                         std::string* error) {
    // Arguments that do not start with -- are gathered here; exactly two must remain, the command
    // and then the place.
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        // Only an argument that starts with -- and holds = is split, at its first =:
        // "--window=VCockpit01" gives --window and VCockpit01.
        const bool has_value = arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos;
        if (has_value) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
        std::string* target = arg == "--panel"       ? &options->panel
                              : arg == "--window"    ? &options->window
                              : arg == "--gau"       ? &options->gau
                              : arg == "--simulator" ? &options->simulator
                                                     : nullptr;
        // Without =, the next argument is taken as the value, whatever it starts with; an empty
        // value such as --gau= is refused. A repeated option keeps its last value.
        if (target != nullptr) {
            if (!has_value) {
                if (i + 1 >= args.size()) {
                    *error = arg + " needs a value";
                    return false;
                }
                value = args[++i];
            }
            if (value.empty()) {
                *error = arg + " needs a value";
                return false;
            }
            *target = value;
        } else if (arg == "--all" && !has_value) {
            options->all = true;
        } else if (arg == "--dry-run" && !has_value) {
            options->dry_run = true;
        } else if (arg.rfind("--", 0) == 0) {
            *error = "unknown option " + args[i];
            return false;
        } else {
            words.push_back(arg);
        }
    }
    // The count is checked before the command's name, so "install" alone is told that one command
    // and one place are needed.
    if (words.size() != 2) {
        *error = words.empty() ? "no command given" : "give one command and one place";
        return false;
    }
    options->command = words[0];
    options->place = words[1];
    // Commands are matched exactly, so "Install" is an unknown command.
    if (options->command != "install" && options->command != "check" &&
        options->command != "remove") {
        *error = "unknown command " + options->command + " (install, check or remove)";
        return false;
    }
    if (options->dry_run && options->command == "check") {
        *error = "--dry-run goes with install or remove (check changes nothing)";
        return false;
    }
    if (options->all && !options->panel.empty()) {
        *error = "--panel and --all do not go together";
        return false;
    }
    return true;
}

int run_setup(const std::vector<std::string>& args, std::string* out) {
    // Help is looked for in every argument before parsing, so it wins even beside a wrong command
    // line or when given as an option's value.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h" || arg == "/?") {
            *out += setup_usage();
            return setup_done;
        }
    }
    SetupOptions options;
    std::string error;
    if (!parse_setup_options(args, &options, &error)) {
        *out += "engine_setup: " + error + "\n" + setup_usage();
        return setup_wrong_command;
    }
    return run_setup_command(options, out);
}
